// classic-shell: a Windows shell for the Wine virtual desktop.
//
// It builds the window tree one of the Windows shells had (2000 by default,
// or XP, 7, 10 or 11: `--layout NAME`), with the same classes and the same
// parent/child chains, so that a program which finds the desktop list view,
// the taskbar, the clock, the task buttons, the quick launch bar and the
// start button by class name finds them here. Wine's own taskbar stays
// underneath; its tray corner is left uncovered so its icons remain visible
// and clickable, and tray traffic sent to this taskbar is passed on to Wine's.
//
// A script can restart it and make it lay its taskbar out again (shell_control.h,
// `probe shell`). What it does is logged on stdout, one line each:
//   ready layout=NAME                     its windows are up (again)
//   tray NIM_ADD owner=0x.. id=N result=R a Shell_NotifyIcon message it passed on
//   removed owner=0x.. id=N result=R      an icon it took away from Wine's tray on a restart
//   broadcast TaskbarCreated              after each "ready"
//   restart / relayout shown=N / broadcast WM_SETTINGCHANGE / quit
//   appbar ABM_GETSTATE|ABM_SETSTATE state=N  the taskbar's state it keeps (appbar_state.h)
//
// usage: classic-shell.exe [--layout 2000|xp|7|10|11] [--desktop progman|workerw]
//                          [--refuse-adds N]   (the first N NIM_ADDs fail, as a busy shell's)
//                          [--orb-title TEXT]  (7's start orb, titled as a translated Windows)
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>

#include "appbar_state.h"
#include "shell_control.h"
#include "shell_windows.h"
#include "tray_relay.h"

namespace classic_shell {
namespace {

ShellOptions g_options;
ShellWindows g_shell;
TrayRelay g_relay;
AppBarState g_appBar;

// Whenever a shell makes its taskbar, at its first start too, it tells every
// program, so that one started before it can add its tray icon.
void Start() {
  g_shell.Build(g_options);
  Log("ready layout=%s", LayoutName(g_options.layout));
  SendNotifyMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  Log("broadcast TaskbarCreated");
}

// As a shell that crashed and came back: its windows and tray icons go, new
// windows come, and every program is told so it can add its icon again.
void Restart() {
  Log("restart");
  g_relay.RemoveAll();
  g_shell.Destroy();
  Start();
}

// As a shell whose settings changed: it shows its taskbar's parts again and
// tells everyone. "TraySettings" is what a taskbar settings change carries.
void Relayout() {
  Log("relayout shown=%d", g_shell.ShowTaskbarChildren());
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(L"TraySettings"), SMTO_ABORTIFHUNG, 2000, nullptr);
  Log("broadcast WM_SETTINGCHANGE");
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kCommandRestart:
      Restart();
      return 1;
    case kCommandRelayout:
      Relayout();
      return 1;
    case kCommandQuit:
      g_relay.RemoveAll();
      g_shell.Destroy();
      Log("quit");
      PostQuitMessage(0);
      return 1;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND CreateControlWindow(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ControlProc;
  wc.hInstance = instance;
  wc.lpszClassName = kControlClass;
  RegisterClassExW(&wc);
  return CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                         nullptr);
}

bool ParseOptions(ShellOptions* options) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool ok = true;
  for (int i = 1; ok && i < argc; ++i) {
    const wchar_t* value = i + 1 < argc ? argv[i + 1] : L"";
    if (wcscmp(argv[i], L"--layout") == 0) {
      ok = ParseLayout(value, &options->layout);
      ++i;
    } else if (wcscmp(argv[i], L"--desktop") == 0) {
      ok = wcscmp(value, L"progman") == 0 || wcscmp(value, L"workerw") == 0;
      options->desktopInWorkerW = wcscmp(value, L"workerw") == 0;
      ++i;
    } else if (wcscmp(argv[i], L"--orb-title") == 0) {
      ok = i + 1 < argc;
      options->orbTitle = value;
      ++i;
    } else if (wcscmp(argv[i], L"--refuse-adds") == 0) {
      wchar_t* end = nullptr;
      const long count = std::wcstol(value, &end, 10);
      ok = *value && !*end && count >= 0;
      g_relay.RefuseAdds(static_cast<int>(count));
      ++i;
    } else {
      ok = false;
    }
  }
  LocalFree(argv);
  // Only the shells that move their desktop view do so.
  if (options->desktopInWorkerW && options->layout != Layout::k7 && options->layout != Layout::k10)
    ok = false;
  return ok;
}

// Wine's explorer makes its own taskbar when the desktop starts; ours must
// come after it to be the one FindWindow returns.
void WaitForWineTray() {
  GetDesktopWindow();
  for (int i = 0; i < 100 && !WineTray(); ++i) Sleep(50);
}

}  // namespace
}  // namespace classic_shell

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace classic_shell;
  if (!ParseOptions(&g_options)) {
    Log("usage: classic-shell.exe [--layout 2000|xp|7|10|11] [--desktop progman|workerw]"
        " [--refuse-adds N] [--orb-title TEXT] (workerw with 7 or 10 only)");
    return 2;
  }
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                              ICC_COOL_CLASSES | ICC_TAB_CLASSES |
                                              ICC_PAGESCROLLER_CLASS};
  InitCommonControlsEx(&icc);
  WaitForWineTray();
  InitShellResources(instance, &g_relay);
  CreateControlWindow(instance);
  g_appBar.Create(instance);
  Start();

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
