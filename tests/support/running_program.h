// The whole program running on the simulated Windows, as the program entry
// starts it, with its door open to later starts, and a window of another
// process that takes the answers' text. For tests linked with the program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/ProgramEntry.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "tests/support/tray_clicks.h"

namespace support {

struct RunningProgram {
  // `before` arranges what the registry (or the system) holds before the start.
  explicit RunningProgram(const std::function<void(sim::SimWindows&)>& before = nullptr) {
    shell = sim.windows.AddClassicShell();
    if (before) before(sim);
    asker = sim.windows.CreateWindowExA(
        0, "asker", "", 0, 0, 0, 0, 0, 0,
        [this](win::Hwnd, win::DWord msg, win::WParam, win::LParam lParam) -> win::LResult {
          if (msg != win::kWmCopyData) return 0;
          const auto& d = *reinterpret_cast<const win::CopyData*>(lParam);
          if (d.tag == cmdline::kReplyTag) answer.append(static_cast<const char*>(d.data), d.size);
          return 1;
        });
    Start();
  }
  // A start of the program, the first or one after Kill.
  void Start() {
    TOstrelinAutostart::ResetFirstUpdate();
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    form = Form1;
    door = std::make_unique<instance::InstanceWindow>(RunRequest);
    sim.windows.PumpMessages();
  }
  // Ended from outside: no close query, nothing shown, nothing stored.
  void Kill() {
    door.reset();
    app.reset();
    form = nullptr;
  }
  ~RunningProgram() {
    sim.windows.DestroyWindow(asker);
    door.reset();
    app.reset();
  }

  // The item with this caption chosen from the tray icon's menu.
  void Choose(const std::string& caption) {
    ChooseFromTrayMenu(sim, *form->CoolTrayIcon1, caption);
  }

  // As a later start sends it: the answer code; the text is in `answer`.
  win::LResult Send(const std::vector<std::string>& args) { return SendFrom(asker, args); }
  // From another window, or none (0): a start that takes no text back.
  win::LResult SendFrom(win::Hwnd sender, const std::vector<std::string>& args) {
    answer.clear();
    const cmdline::Parsed parsed = cmdline::Parse(args);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    win::LResult code = 0;
    EXPECT_TRUE(sim.windows.SendCopyData(door->Handle(), sender, cmdline::kRequestTag,
                                         cmdline::EncodeRequest(parsed.commands), 5000, &code));
    sim.windows.PumpMessages();
    return code;
  }

  ScopedSim sim;  // checked for leaks once the program is gone
  sim::ClassicShell shell{};
  std::unique_ptr<vcl::TApplication> app;
  std::unique_ptr<instance::InstanceWindow> door;
  TForm1* form = nullptr;
  win::Hwnd asker = 0;
  std::string answer;
};

}  // namespace support
