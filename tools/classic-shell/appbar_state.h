// The appbar messages that reach a shell under Wine. SHAppBarMessage sends
// them as WM_COPYDATA to the top-most "WineAppBar" window, so one made after
// Wine's explorer has made its own receives every program's. The taskbar's
// state (auto-hide, always on top) is kept here as explorer keeps it on
// Windows, for every taskbar at once and across restarts of the shell; every
// other message is passed on to Wine's own window.
#pragma once

#include <windows.h>

namespace classic_shell {

class AppBarState {
 public:
  // The "WineAppBar" window, top-level and hidden, for the process's life.
  void Create(HINSTANCE instance);

  // One WM_COPYDATA: ABM_GETSTATE answers the state, ABM_SETSTATE keeps it
  // (both logged: "appbar ABM_SETSTATE state=N"), the rest go to Wine's.
  LRESULT Handle(WPARAM from, const COPYDATASTRUCT* data);

 private:
  DWORD state_ = ABS_ALWAYSONTOP;
};

}  // namespace classic_shell
