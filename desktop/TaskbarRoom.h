// The strip of the screen the taskbar reserves, given to the windows while
// the taskbar is hidden. A hidden taskbar window keeps its strip reserved;
// the shell's own auto-hide setting is the documented way to free it, and
// the shell keeps that setting across its restarts. The user's state is read
// once, before the first change, and put back exactly as it was, an
// auto-hide the user had chosen included.
#pragma once

#include "platform/win_types.h"

class TTaskbarRoom {
 public:
  // Reads the shell's state, before the first change only: what PutBack
  // puts back, and what the record of what is hidden carries for a run that
  // is ended from outside.
  win::DWord ReadBefore();
  // Switches auto-hide on (ReadBefore first, so the state is known).
  void Give(win::Hwnd taskBar);
  // While the room is given: auto-hide on again if the shell switched it off
  // (a restarted shell, a setting). Nothing otherwise.
  void KeepGiven(win::Hwnd taskBar);
  // Puts back the state read; nothing when the room is not given. Allocates
  // nothing, so the crash undo calls it too.
  void PutBack(win::Hwnd taskBar);
  bool Given() const { return given_; }
  // The next start after such a run: puts `before` back if the auto-hide
  // that run switched on is still on. A run that crashed has put it back
  // already, and a state the user has set since is theirs.
  static void PutBackLeftBehind(win::Hwnd taskBar, win::DWord before);

 private:
  bool read_ = false;
  bool given_ = false;
  win::DWord before_ = 0;
};
