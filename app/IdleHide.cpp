#include "app/IdleHide.h"

#include "components/application.h"
#include "platform/win_api.h"

namespace {
// Windows raises a shorter timer to this.
constexpr win::DWord kLeastTimerMs = 10;
// An input stamped later than the tick read after it: the two reads crossed.
constexpr win::DWord kAhead = 0x80000000u;
}  // namespace

TIdleHide::TIdleHide(vcl::TComponent* owner) : vcl::TComponent(owner) {
  window_ = win::Api().windows.CreateWindowExA(
      win::kWsExToolWindow, "TIdleHide", "", win::kWsPopup, 0, 0, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        if (!window_) window_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
}

TIdleHide::~TIdleHide() {
  Unwatch();
  auto& windows = win::Api().windows;
  if (window_) {
    windows.KillTimer(window_, kTimer);
    if (sessionNotifications_) windows.WTSUnRegisterSessionNotification(window_);
    windows.DestroyWindow(window_);
  }
}

win::DWord TIdleHide::Elapsed(win::DWord now, win::DWord lastInput) {
  const win::DWord elapsed = now - lastInput;  // unsigned: right across the wrap
  return elapsed >= kAhead ? 0 : elapsed;
}

void TIdleHide::SetTimeout(win::DWord ms) {
  auto& windows = win::Api().windows;
  if (away_) Back();
  timeoutMs_ = ms;
  if (!window_) return;
  if (!ms) {
    windows.KillTimer(window_, kTimer);
    if (sessionNotifications_) windows.WTSUnRegisterSessionNotification(window_);
    sessionNotifications_ = false;
    locked_ = false;
    return;
  }
  // Locking the session is the one thing the count must hear of.
  if (!sessionNotifications_)
    sessionNotifications_ = windows.WTSRegisterSessionNotification(window_, 0);
  Count();
}

// One timer, for the time that is left since the last input.
void TIdleHide::Count() {
  auto& input = win::Api().input;
  auto& windows = win::Api().windows;
  if (!timeoutMs_ || away_ || locked_) return;
  const win::DWord now = input.GetTickCount();
  win::DWord last = now;
  if (!input.GetLastInputInfo(&last)) last = now;  // as if the user had just been here
  const win::DWord idle = Elapsed(now, last);
  const win::DWord left = idle >= timeoutMs_ ? 0 : timeoutMs_ - idle;
  windows.SetTimer(window_, kTimer, left < kLeastTimerMs ? kLeastTimerMs : left);
}

void TIdleHide::TimeUp() {
  auto& windows = win::Api().windows;
  windows.KillTimer(window_, kTimer);
  if (!timeoutMs_ || away_ || locked_) return;
  // Behind the screen saver nothing is hidden; the count goes on after it.
  bool saver = false;
  if (win::Api().input.GetScreenSaverRunning(&saver) && saver) {
    windows.SetTimer(window_, kTimer, timeoutMs_);
    return;
  }
  auto& input = win::Api().input;
  const win::DWord now = input.GetTickCount();
  win::DWord last = now;
  if (!input.GetLastInputInfo(&last)) last = now;
  if (Elapsed(now, last) < timeoutMs_) {
    Count();  // the user came by meanwhile
    return;
  }
  away_ = true;
  // Watching first: an input while the parts go is not missed.
  Watch();
  Run(OnIdle);
}

void TIdleHide::Back() {
  Unwatch();
  away_ = false;
  Run(OnBack);
  Count();
}

void TIdleHide::ShownElsewhere() {
  if (!away_) return;
  Unwatch();
  away_ = false;
  Count();
}

void TIdleHide::Renew() {
  if (!away_) return;
  Unwatch();
  Watch();
}

void TIdleHide::Watch() {
  auto& input = win::Api().input;
  inputPosted_ = false;
  if (!win::Api().windows.GetCursorPos(&stillAt_)) stillAt_ = win::Point{-1, -1};
  // The procedures only note and post: the system's input never waits on
  // the program. A move to where the cursor already is comes from a window
  // that moved under a still mouse, not from the user.
  const auto posted = [this] {
    if (inputPosted_) return;
    inputPosted_ = win::Api().windows.PostMessageA(window_, kInputMessage, 0, 0);
  };
  mouseHook_ =
      input.SetWindowsHookExA(win::kWhMouseLl, [this, posted](const win::LowLevelInput& e) {
        if (e.message == win::kWmMouseMove && e.point.x == stillAt_.x && e.point.y == stillAt_.y)
          return;
        posted();
      });
  keyboardHook_ = input.SetWindowsHookExA(win::kWhKeyboardLl,
                                          [posted](const win::LowLevelInput&) { posted(); });
}

void TIdleHide::Unwatch() {
  auto& input = win::Api().input;
  if (mouseHook_) input.UnhookWindowsHookEx(mouseHook_);
  if (keyboardHook_) input.UnhookWindowsHookEx(keyboardHook_);
  mouseHook_ = keyboardHook_ = 0;
}

void TIdleHide::Run(const win::Function<void()>& event) {
  if (!event) return;
  if (vcl::Application)
    vcl::Application->Guard(event);
  else
    event();
}

win::LResult TIdleHide::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  // A closing program hides nothing more; its close shows everything.
  const bool closing = vcl::Application && vcl::Application->Closing();
  switch (msg) {
    case win::kWmTimer:
      if (wParam == kTimer && !closing) TimeUp();
      return 0;
    case kInputMessage:
      inputPosted_ = false;
      if (away_ && !locked_ && !closing) Back();
      return 0;
    case win::kWmWtsSessionChange:
      if (wParam == win::kWtsSessionLock) {
        locked_ = true;
        win::Api().windows.KillTimer(window_, kTimer);
      } else if (wParam == win::kWtsSessionUnlock && locked_) {
        locked_ = false;
        // Unlocking is the user's input, which the hooks do not see.
        if (away_ && !closing)
          Back();
        else
          Count();
      }
      return 0;
    default:
      return win::Api().windows.DefWindowProcA(window_, msg, wParam, lParam);
  }
}
