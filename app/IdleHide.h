// TIdleHide: tells when the user has been away for a time, and when the user
// is back. While the user works it costs one timer, set for the time that
// is left from the session's last input (which Windows keeps for every
// program) and set again when that input has moved on. Only while the user
// is away does it watch for the first input, through low-level hooks on
// the mouse and keyboard, released at that input. Off, it holds nothing.
#pragma once

#include <cstdint>

#include "components/component.h"
#include "platform/function.h"
#include "platform/win_types.h"

class TIdleHide : public vcl::TComponent {
 public:
  explicit TIdleHide(vcl::TComponent* owner);
  // Lets go of the timer and the watch; shows nothing (the close does).
  ~TIdleHide() override;

  // The time without input has passed: hide.
  win::Function<void()> OnIdle;
  // The user is back: show what OnIdle hid.
  win::Function<void()> OnBack;

  // Counts `ms` without input from now on; 0 ends the counting, and what
  // the away time hid comes back first.
  void SetTimeout(win::DWord ms);
  win::DWord Timeout() const { return timeoutMs_; }
  // Between OnIdle and the input that ends it.
  bool Away() const { return away_; }
  // What OnIdle hid was shown another way (the close query before a log
  // off that was cancelled): the watch goes and the count starts over.
  void ShownElsewhere();
  // The system drops a low-level hook without a word when its thread was
  // too long busy; on the occasions the program wakes anyway, the watch is
  // set anew.
  void Renew();

  win::Hwnd WindowHandle() const { return window_; }
  static constexpr std::uint64_t kTimer = 1;
  static constexpr win::DWord kInputMessage = 0x0400 + 0x31;  // WM_USER + 0x31

  // How long ago `lastInput` was at `now`, across the tick's wrap-around
  // after 49.7 days; an input stamped after `now` was just now.
  static win::DWord Elapsed(win::DWord now, win::DWord lastInput);

 private:
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);
  void Count();
  void TimeUp();
  void Back();
  void Watch();
  void Unwatch();
  void Run(const win::Function<void()>& event);

  win::Hwnd window_ = 0;
  win::DWord timeoutMs_ = 0;
  bool away_ = false;
  bool locked_ = false;
  bool sessionNotifications_ = false;
  win::Handle mouseHook_ = 0;
  win::Handle keyboardHook_ = 0;
  win::Point stillAt_{};  // the cursor when the watch began
  bool inputPosted_ = false;
};
