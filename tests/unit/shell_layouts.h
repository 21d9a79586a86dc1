// The window trees of later Windows shells on the simulated Windows, beside
// the classic one the simulation builds itself.
#pragma once

#include <string>

#include "platform/sim/sim_windows.h"

namespace layouts {

using win::Hwnd;

// A handle left at zero marks a part the asked layout lacks. With "11" that is clock and
// quickLaunch, with "10" quickLaunch and xaml, with "xp" and "7" xaml alone.
struct Shell {
  Hwnd progman = 0, defView = 0, listView = 0, trayWnd = 0, startButton = 0, rebar = 0, taskSw = 0,
       tasks = 0, quickLaunch = 0, trayNotify = 0, clock = 0, xaml = 0, trayIcons = 0;
};

struct Secondary {
  Hwnd bar = 0, start = 0, worker = 0, tasks = 0, clock = 0;
};

// "xp", "7", "10" or "11": the desktop, the taskbar and its parts.
inline Shell Add(sim::SimWindows& sim, const std::string& layout) {
  // The name is compared as exact text and not checked. Any other name yields a tree without a
  // start button, quick launch or XAML bridge, but with a clock.
  Shell s;
  s.progman = sim.windows.AddWindow("Progman", "Program Manager");
  s.defView = sim.windows.AddWindow("SHELLDLL_DefView", "", s.progman);
  s.listView = sim.windows.AddWindow("SysListView32", "FolderView", s.defView);
  sim.windows.WindowOf(s.listView).items = {"Recycle Bin", "Computer"};
  s.trayWnd = sim.windows.AddWindow("Shell_TrayWnd", "");
  if (layout == "xp") s.startButton = sim.windows.AddWindow("Button", "start", s.trayWnd);
  // Without a parent the button is no child of trayWnd, so a search below the taskbar does not
  // meet it.
  if (layout == "7") s.startButton = sim.windows.AddWindow("Button", "Start");  // top-level
  if (layout == "10" || layout == "11")
    s.startButton = sim.windows.AddWindow("Start", "Start", s.trayWnd);
  s.trayNotify = sim.windows.AddWindow("TrayNotifyWnd", "", s.trayWnd);
  if (layout != "11") s.clock = sim.windows.AddWindow("TrayClockWClass", "12:00", s.trayNotify);
  s.rebar = sim.windows.AddWindow("ReBarWindow32", "", s.trayWnd);
  if (layout == "xp" || layout == "7")
    s.quickLaunch = sim.windows.AddWindow("ToolbarWindow32", "Quick Launch", s.rebar);
  s.taskSw = sim.windows.AddWindow("MSTaskSwWClass", "Running Applications", s.rebar);
  // Under "xp" the task list shares its class with the quick launch and the tray icons, so the
  // parent or the title has to tell them apart.
  s.tasks = sim.windows.AddWindow(layout == "xp" ? "ToolbarWindow32" : "MSTaskListWClass",
                                  "Running Applications", s.taskSw);
  // The notification area's icons, in a pager (11 keeps them under XAML).
  const Hwnd pager = sim.windows.AddWindow("SysPager", "", s.trayNotify);
  // The pager's own handle is not returned; the icons lie two levels below trayNotify.
  s.trayIcons = sim.windows.AddWindow("ToolbarWindow32", "User Promoted Notification Area", pager);
  if (layout == "11")
    s.xaml =
        sim.windows.AddWindow("Windows.UI.Composition.DesktopWindowContentBridge", "", s.trayWnd);
  return s;
}

// Windows 10's taskbar of a further monitor.
inline Secondary AddSecondary(sim::SimWindows& sim) {
  // Here the task list hangs directly under WorkerW, with no rebar or MSTaskSwWClass between, so
  // the path used for the main taskbar does not fit.
  Secondary t;
  t.bar = sim.windows.AddWindow("Shell_SecondaryTrayWnd", "");
  t.start = sim.windows.AddWindow("Start", "Start", t.bar);
  t.worker = sim.windows.AddWindow("WorkerW", "", t.bar);
  t.tasks = sim.windows.AddWindow("MSTaskListWClass", "Running Applications", t.worker);
  t.clock = sim.windows.AddWindow("ClockButton", "", t.bar);
  return t;
}

}  // namespace layouts
