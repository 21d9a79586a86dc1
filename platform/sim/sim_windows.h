// A simulated Windows for host tests.
//
// It is put together from parts, one per subsystem, that answer the platform
// interface's calls from an in-memory world and write every call into one
// journal in the order it was made: the registry, the window manager (window
// tree, placement, message queue), GDI, menus and the tray, this process
// with its token, power and shell, and the user's input. Tests arrange the
// world through the parts (sim.registry.SetString(...),
// sim.windows.AddWindow(...)), act on the logic, then read the journal and
// the state.
#pragma once

#include "platform/sim/sim_gdi.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_journal.h"
#include "platform/sim/sim_menus.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_window_manager.h"
#include "platform/win_api.h"

namespace sim {

class SimWindows {
 private:
  // Kernel objects (keys, windows, tokens...) and user-interface objects
  // (DCs, GDI objects, menus) are numbered in two sequences.
  HandleCounter kernelHandles_;
  HandleCounter uiHandles_;

 public:
  SimWindows() = default;
  SimWindows(const SimWindows&) = delete;
  SimWindows& operator=(const SimWindows&) = delete;

  Journal journal;
  Registry registry{journal, kernelHandles_};
  WindowManager windows{journal, kernelHandles_};
  Gdi gdi{journal, uiHandles_, windows};
  Menus menus{journal, uiHandles_, windows, gdi};
  System system{journal, kernelHandles_};
  Input input{journal, kernelHandles_, windows};
  // The parts seen as the platform interface, for win::ApiScope.
  const win::Platform platform{windows, registry, system, system, gdi, menus, input};
};

}  // namespace sim
