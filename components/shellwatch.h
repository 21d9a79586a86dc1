// Hears the running shell change under the program: a taskbar made again
// after a restart ("TaskbarCreated"), a change of settings, of the display
// or of the theme, the session unlocked, and a window of the shell's process
// shown. Everything arrives through the message loop, no thread; the only
// timer runs for a few seconds after CheckAgainSoon.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/function.h"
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
  win::Function<void(TObject* Sender, win::Hwnd window)> OnWindowShown;

  // Hears the windows of this process being shown (0: of none). A process
  // already watched is not hooked again.
  void WatchProcess(win::DWord processId);

  // Raises OnShellChanged a few more times over the next seconds
  // (kRecheckDelaysMs apart), for a shell that lays its taskbar out some
  // time after an occasion and says nothing when it does: Wine's shows its
  // start button again after another program's menu, late when the machine
  // is busy, and Wine delivers no WinEvent for it. Called again, it starts
  // over.
  void CheckAgainSoon();
  static constexpr win::DWord kRecheckDelaysMs[] = {250, 1000, 3000};
  static constexpr std::uint64_t kRecheckTimer = 1;

  win::Hwnd WindowHandle() const { return window_; }

 private:
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);
  void Raise(const TNotifyEvent& event);
  void Unhook();
  void StartRecheck();

  win::Hwnd window_ = 0;
  win::DWord taskbarCreated_ = 0;
  bool sessionNotifications_ = false;
  win::Handle hook_ = 0;
  win::DWord watchedProcess_ = 0;
  std::size_t recheck_ = 0;  // the next delay of kRecheckDelaysMs
};

}  // namespace vcl
