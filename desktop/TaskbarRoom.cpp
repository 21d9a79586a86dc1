/*
 * Switches the shell's auto-hide through appbar messages; given_ lets one Give and then one
 * PutBack act, and before_ carries the user's state between them.
 */
#include "desktop/TaskbarRoom.h"

#include "platform/win_api.h"

using namespace win;

namespace {

DWord State() {
  AppBarData data;
  return static_cast<DWord>(Api().shell.SHAppBarMessage(kAbmGetState, &data));
}

void SetState(Hwnd taskBar, DWord state) {
  AppBarData data;
  data.hWnd = taskBar;
  data.lParam = static_cast<LParam>(state);
  Api().shell.SHAppBarMessage(kAbmSetState, &data);
}

}  // namespace

void TTaskbarRoom::PutBackLeftBehind(Hwnd taskBar, DWord before) {
  // With 2 before and 3 now, 2 is sent; a before that held auto-hide sends nothing.
  if (!(before & kAbsAutoHide) && State() & kAbsAutoHide) SetState(taskBar, before);
}

DWord TTaskbarRoom::ReadBefore() {
  if (!read_) before_ = State();
  read_ = true;
  return before_;
}

void TTaskbarRoom::Give(Hwnd taskBar) {
  if (given_) return;
  ReadBefore();
  given_ = true;
  // The user's own auto-hide already frees the strip.
  if (!(before_ & kAbsAutoHide)) SetState(taskBar, before_ | kAbsAutoHide);
}

void TTaskbarRoom::KeepGiven(Hwnd taskBar) {
  if (!given_) return;
  const DWord now = State();
  // Built on the current state, not before_, so another bit changed meanwhile stays as it is.
  if (!(now & kAbsAutoHide)) SetState(taskBar, now | kAbsAutoHide);
}

void TTaskbarRoom::PutBack(Hwnd taskBar) {
  if (!given_) return;
  given_ = false;
  read_ = false;  // the next hide reads what the user has by then
  // When before_ already held auto-hide, Give sent nothing, so there is nothing to undo.
  if (!(before_ & kAbsAutoHide)) SetState(taskBar, before_);
}
