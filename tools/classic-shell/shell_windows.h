// The windows of the classic shell: the desktop and the taskbars, in the
// tree of one of the Windows shells it imitates.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace classic_shell {

class TrayRelay;

enum class Layout { k2000, kXP, k7, k10, k11 };

// "2000", "xp", "7", "10" or "11".
bool ParseLayout(const wchar_t* name, Layout* layout);
const char* LayoutName(Layout layout);

struct ShellOptions {
  Layout layout = Layout::k2000;
  // The desktop's SHELLDLL_DefView under a top-level "WorkerW" instead of
  // "Progman", as Windows 7 and 10 leave it after "Show desktop" or Task View.
  bool desktopInWorkerW = false;
  // The title of 7's start orb, which Windows translates ("Starten").
  std::wstring orbTitle = L"Start";
};

// Window classes, fonts and icons: once per process. Tray traffic that reaches
// the taskbar goes to the relay.
void InitShellResources(HINSTANCE instance, TrayRelay* relay);

// One incarnation of the shell: made by Build, gone after Destroy.
class ShellWindows {
 public:
  void Build(const ShellOptions& options);
  void Destroy();
  // Shows every child of every taskbar (and a start button that is a window of
  // its own) again; returns how many had been hidden.
  int ShowTaskbarChildren();

 private:
  HWND BuildDesktop(const ShellOptions& options, int cx, int cy);  // returns Progman
  HWND BuildTaskbar(Layout layout, int cx, int cy);                // returns Shell_TrayWnd
  // The task buttons inside MSTaskSwWClass; `under` is the style of a window
  // that lies under the XAML content.
  void BuildTaskButtons(Layout layout, HWND taskSw, int width, int height, DWORD under);
  HWND BuildSecondaryTaskbar(int cx);
  void BuildTrayIcons(Layout layout, HWND notify, int height);

  std::vector<HWND> topLevel_;  // destroyed last to first
  std::vector<HWND> taskbars_;  // Shell_TrayWnd, then Shell_SecondaryTrayWnd if any
  HWND orb_ = nullptr;          // a start button that is a window of its own
  std::wstring orbTitle_ = L"Start";
  std::vector<HIMAGELIST> images_;
};

}  // namespace classic_shell
