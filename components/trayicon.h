// The tray icon: puts the program into the notification area and opens its
// popup menu on the right mouse button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "components/component.h"
#include "platform/win_types.h"

namespace vcl {

class TRxPopupMenu;

// An icon of a picture; where a pixel has the transparent colour, if one is
// given, the screen shows through. 0 when it cannot be made.
win::Handle CreateIconFromPixels(const win::Pixels& picture, std::optional<win::DWord> transparent);

// The picture at the small-icon size of `dpi` (16 at 96, 20, 24, 32 at 192),
// area-averaged: the shell's own stretch of a larger icon drops rows and
// columns. The transparent colour stays out of the averages.
win::Pixels SmallIconPicture(const win::Pixels& picture, win::DWord transparent, int dpi);

class TCoolTrayIcon : public TComponent {
 public:
  // Subclasses the application's window to see it being minimised.
  explicit TCoolTrayIcon(TComponent* owner);
  // Removes the icon and puts the application window's procedure back.
  ~TCoolTrayIcon() override;

  void SetIcon(const win::Pixels& picture, win::DWord transparentColor);
  TRxPopupMenu* PopupMenu = nullptr;
  bool ShowHint = true;
  std::string Hint;
  bool StartMinimized = false;
  bool MinimizeToTray = false;
  int CycleInterval = 0;

  // AddIcon, unless called already.
  void Loaded() override;
  // With StartMinimized: the main form is not shown at start and the
  // application window is hidden; then the icon is added. A taskbar made
  // again later ("TaskbarCreated") gets it again, with the same data.
  // Called before the owner is complete, it adds the icon that much sooner:
  // the icon is what a person waits for at start, and its clicks wait for
  // the message loop, so the menu only has to exist by then.
  // A shell that refuses the icon is asked again kRetryDelaysMs apart, and
  // after the last only when it announces a new taskbar.
  void AddIcon();

  static constexpr win::DWord kIconId = 1;
  static constexpr win::DWord kCallbackMessage = win::kWmUser + 1;
  static constexpr win::DWord kRetryDelaysMs[] = {500, 1000, 2000, 4000, 8000, 16000};
  static constexpr std::uint64_t kRetryTimer = 1;
  win::Hwnd WindowHandle() const { return window_; }

 private:
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);
  win::LResult AppWndProc(win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam);
  void ShowPopup();
  void HideToTray();
  win::NotifyIconData IconData() const;
  void TryAdd(std::size_t retry);
  bool AskShellForIcon();
  void StopRetrying();

  win::Hwnd window_ = 0;
  win::Hwnd appWindow_ = 0;
  win::Handle icon_ = 0;
  bool wanted_ = false;  // AddIcon was called: the icon belongs in the tray
  bool added_ = false;   // the shell took it: it is in the tray now
  bool retrying_ = false;
  std::size_t retry_ = 0;  // the delay of kRetryDelaysMs being waited
  win::DWord taskbarCreated_ = 0;
  win::WindowProc oldAppProc_;
  win::NotifyIconData removal_;  // what NIM_DELETE needs, made before any crash
  std::uint64_t crashUndo_ = 0;  // removes the icon if the program fails abnormally
};

}  // namespace vcl
