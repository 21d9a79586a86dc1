/*
 * Turns window messages, a timer and a window-event hook into the three events of TShellWatch. The
 * hidden window's messages go through WndProc to Raise, while the hook's callback reports to
 * OnWindowShown by itself. Both run handlers under Application->Guard when there is an
 * application, directly otherwise.
 */
#include "components/shellwatch.h"

#include <iterator>

#include "components/application.h"
#include "platform/win_api.h"

namespace vcl {

TShellWatch::TShellWatch(TComponent* owner) : TComponent(owner) {
  win::WindowsApi& api = win::Api().windows;
  // A top-level window, never shown: the shell's broadcasts reach only
  // top-level windows, never message-only ones.
  window_ = api.CreateWindowExA(
      0, "TShellWatch", "", win::kWsPopup, 0, 0, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        // Messages arrive before CreateWindowExA returns, and WndProc already needs the handle for
        // DefWindowProcA.
        if (!window_) window_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
  if (!window_) return;
  taskbarCreated_ = api.RegisterWindowMessageA("TaskbarCreated");
  // An elevated program has to let the restarted shell's message in.
  if (taskbarCreated_) api.ChangeWindowMessageFilterEx(window_, taskbarCreated_, win::kMsgfltAllow);
  sessionNotifications_ = api.WTSRegisterSessionNotification(window_, win::kNotifyForThisSession);
}

TShellWatch::~TShellWatch() {
  win::WindowsApi& api = win::Api().windows;
  // The hook's callback captures this object, so it has to end first; the session registration
  // goes while its window still exists.
  Unhook();
  if (sessionNotifications_) api.WTSUnRegisterSessionNotification(window_);
  if (window_) api.DestroyWindow(window_);
}

void TShellWatch::WatchProcess(win::DWord processId) {
  // A process whose hook could not be set passes this test, so calling again with the same id
  // retries it.
  if (processId == watchedProcess_ && (hook_ || !processId)) return;
  Unhook();
  watchedProcess_ = processId;
  if (!processId) return;
  hook_ = win::Api().windows.SetWinEventHook(
      win::kEventObjectShow, win::kEventObjectShow, processId, 0,
      win::kWinEventOutOfContext | win::kWinEventSkipOwnProcess,
      [this](win::Handle, win::DWord, win::Hwnd hwnd, win::Long idObject, win::Long) {
        // Only whole windows; carets, cursors and parts of controls are not ours.
        if (idObject != win::kObjidWindow || !hwnd || !OnWindowShown) return;
        auto handler = [this, hwnd] { OnWindowShown(this, hwnd); };
        if (Application)
          Application->Guard(handler);
        else
          handler();
      });
}

void TShellWatch::CheckAgainSoon() {
  recheck_ = 0;
  StartRecheck();
}

void TShellWatch::StartRecheck() {
  // recheck_ must be 0 to 2 here; after the last tick it stays at 3 until CheckAgainSoon resets
  // it.
  if (window_) win::Api().windows.SetTimer(window_, kRecheckTimer, kRecheckDelaysMs[recheck_]);
}

void TShellWatch::Unhook() {
  if (hook_) win::Api().windows.UnhookWinEvent(hook_);
  hook_ = 0;
}

void TShellWatch::Raise(const TNotifyEvent& event) {
  if (!event) return;
  if (Application)
    Application->Guard([this, &event] { event(this); });
  else
    event(this);
}

win::LResult TShellWatch::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  // A failed registration leaves 0, which is also WM_NULL, so zero must not match.
  if (taskbarCreated_ && msg == taskbarCreated_) {
    Raise(OnTaskbarCreated);
    return 0;
  }
  // From CheckAgainSoon, the ticks come after about 250, 1250 and 4250 ms; the third makes
  // recheck_ 3 and stops the timer.
  if (msg == win::kWmTimer && wParam == kRecheckTimer) {
    // Set again, the timer takes the next delay; after the last it ends.
    if (++recheck_ < std::size(kRecheckDelaysMs))
      StartRecheck();
    else
      win::Api().windows.KillTimer(window_, kRecheckTimer);
    // Raised after the timer is set, so a handler calling CheckAgainSoon restarts at the first
    // delay.
    Raise(OnShellChanged);
    return 0;
  }
  switch (msg) {
    case win::kWmSettingChange:
    case win::kWmDisplayChange:
    case win::kWmThemeChanged:
      Raise(OnShellChanged);
      break;
    case win::kWmWtsSessionChange:
      if (wParam == win::kWtsSessionUnlock) Raise(OnShellChanged);
      break;
    default:
      break;
  }
  return win::Api().windows.DefWindowProcA(window_, msg, wParam, lParam);
}

}  // namespace vcl
