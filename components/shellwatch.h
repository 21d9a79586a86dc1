// Hears the running shell change under the program: a taskbar made again
// after a restart ("TaskbarCreated"), a change of settings, of the display
// or of the theme, the session unlocked, and a window of the shell's process
// shown. Everything arrives through the message loop: no timer, no thread.
#pragma once

#include <functional>

#include "components/component.h"
#include "platform/win_types.h"

namespace vcl {

class TShellWatch : public TComponent {
 public:
  // Makes its hidden window and asks for the broadcasts and notifications.
  explicit TShellWatch(TComponent* owner);
  ~TShellWatch() override;

  // The shell was restarted: its windows are new.
  TNotifyEvent OnTaskbarCreated;
  // An occasion on which a shell shows its parts again: settings, display
  // or theme changed, or the session unlocked.
  TNotifyEvent OnShellChanged;
  // A window of the watched process was shown.
  std::function<void(TObject* Sender, win::Hwnd window)> OnWindowShown;

  // Hears the windows of this process being shown (0: of none). A process
  // already watched is not hooked again.
  void WatchProcess(win::DWord processId);

  win::Hwnd WindowHandle() const { return window_; }

 private:
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);
  void Raise(const TNotifyEvent& event);
  void Unhook();

  win::Hwnd window_ = 0;
  win::DWord taskbarCreated_ = 0;
  bool sessionNotifications_ = false;
  win::Handle hook_ = 0;
  win::DWord watchedProcess_ = 0;
};

}  // namespace vcl
