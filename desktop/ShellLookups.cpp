#include "desktop/ShellLookups.h"

#include "platform/win_api.h"

using namespace win;

namespace {
// Bounds a walk over top-level windows, should the z-order change under it.
constexpr int kMaxWalk = 256;

// A child of the main taskbar; the chain starts at the top each time.
Hwnd TaskBarChild(const char* className) {
  WindowsApi& api = Api().windows;
  return api.FindWindowExA(api.FindWindowA("Shell_TrayWnd", std::nullopt), 0, className,
                           std::nullopt);
}
}  // namespace

// ---- lookups ----
// No stage of a chain is checked: a 0 parent makes FindWindowEx search the
// top-level windows, which is what the shell's own tools did and what users
// rely on. A fallback, though, only looks under a window that was found.

Hwnd FindDesktopView() {
  WindowsApi& api = Api().windows;
  const Hwnd view = api.FindWindowExA(api.FindWindowA("Progman", std::nullopt), 0,
                                      "Shelldll_Defview", std::nullopt);
  if (view) return view;
  // Windows 7 and later move the desktop's view under a WorkerW at times.
  Hwnd worker = 0;
  for (int i = 0; i < kMaxWalk; ++i) {
    worker = api.FindWindowExA(0, worker, "WorkerW", std::nullopt);
    if (!worker) break;
    if (const Hwnd moved = api.FindWindowExA(worker, 0, "SHELLDLL_DefView", std::nullopt))
      return moved;
  }
  return 0;
}

Hwnd FindIconList(Hwnd desktopView) {
  WindowsApi& api = Api().windows;
  // Only the untitled list view is the desktop's icon view on the classic
  // shell; later shells title it "FolderView".
  Hwnd list = api.FindWindowExA(desktopView, 0, "SysListView32", std::string());
  if (!list && desktopView)
    list = api.FindWindowExA(desktopView, 0, "SysListView32", std::string("FolderView"));
  if (!list && desktopView) list = api.FindWindowExA(desktopView, 0, "SysListView32", std::nullopt);
  return list;
}

Hwnd FindTaskBar() { return Api().windows.FindWindowA("Shell_TrayWnd", std::nullopt); }

Hwnd FindTrayClock() {
  return Api().windows.FindWindowExA(TaskBarChild("TrayNotifyWnd"), 0, "TrayClockWClass",
                                     std::nullopt);
}

Hwnd FindAppSwitchBar() {
  WindowsApi& api = Api().windows;
  const Hwnd taskSwitch =
      api.FindWindowExA(TaskBarChild("ReBarWindow32"), 0, "MSTaskSwWClass", std::nullopt);
  Hwnd bar = api.FindWindowExA(taskSwitch, 0, "SysTabControl32", std::nullopt);
  // Windows 7 and later hold the task buttons in a task list, XP in a toolbar.
  if (!bar && taskSwitch) bar = api.FindWindowExA(taskSwitch, 0, "MSTaskListWClass", std::nullopt);
  if (!bar && taskSwitch) bar = api.FindWindowExA(taskSwitch, 0, "ToolbarWindow32", std::nullopt);
  return bar;
}

Hwnd FindQuickLaunch() {
  return Api().windows.FindWindowExA(TaskBarChild("ReBarWindow32"), 0, "ToolbarWindow32",
                                     std::nullopt);
}

Hwnd FindStartButton() {
  WindowsApi& api = Api().windows;
  const Hwnd taskBar = api.FindWindowA("Shell_TrayWnd", std::nullopt);
  const Hwnd button = api.FindWindowExA(taskBar, 0, "Button", std::nullopt);
  if (button || !taskBar) return button;
  // Windows 8 and later: a child of its own class.
  if (const Hwnd start = api.FindWindowExA(taskBar, 0, "Start", std::nullopt)) return start;
  // Windows 7: the orb is a top-level window of the taskbar's process. Its
  // title is translated ("Starten", ...), so only the class and process count.
  DWord shell = 0;
  api.GetWindowThreadProcessId(taskBar, &shell);
  Hwnd orb = 0;
  for (int i = 0; i < kMaxWalk; ++i) {
    orb = api.FindWindowExA(0, orb, "Button", std::nullopt);
    if (!orb) break;
    DWord owner = 0;
    api.GetWindowThreadProcessId(orb, &owner);
    if (shell && owner == shell) return orb;
  }
  return 0;
}

Hwnd FindTrayIcons() {
  WindowsApi& api = Api().windows;
  const Hwnd notify = TaskBarChild("TrayNotifyWnd");
  if (!notify) return 0;
  // XP and later page the icons; a toolbar beside the pager is another one
  // (Windows 7's system icons), so the pager's or none.
  if (const Hwnd pager = api.FindWindowExA(notify, 0, "SysPager", std::nullopt))
    return api.FindWindowExA(pager, 0, "ToolbarWindow32", std::nullopt);
  // 2000: the toolbar itself, when it is the only one there.
  const Hwnd icons = api.FindWindowExA(notify, 0, "ToolbarWindow32", std::nullopt);
  if (icons && api.FindWindowExA(notify, icons, "ToolbarWindow32", std::nullopt)) return 0;
  return icons;
}

std::vector<Hwnd> FindSecondaryTaskbars() {
  WindowsApi& api = Api().windows;
  std::vector<Hwnd> bars;
  Hwnd bar = 0;
  for (int i = 0; i < kMaxWalk; ++i) {
    bar = api.FindWindowExA(0, bar, "Shell_SecondaryTrayWnd", std::nullopt);
    if (!bar) break;
    bars.push_back(bar);
  }
  return bars;
}

Hwnd FindSecondaryStartButton(Hwnd taskBar) {
  return Api().windows.FindWindowExA(taskBar, 0, "Start", std::nullopt);
}

Hwnd FindSecondaryAppSwitchBar(Hwnd taskBar) {
  WindowsApi& api = Api().windows;
  const Hwnd worker = api.FindWindowExA(taskBar, 0, "WorkerW", std::nullopt);
  return worker ? api.FindWindowExA(worker, 0, "MSTaskListWClass", std::nullopt) : 0;
}

Hwnd FindSecondaryTrayClock(Hwnd taskBar) {
  return Api().windows.FindWindowExA(taskBar, 0, "ClockButton", std::nullopt);
}

Hwnd SecondaryTaskbarItself(Hwnd taskBar) { return taskBar; }
