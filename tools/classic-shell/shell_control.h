// How a script steers a running classic shell: the shell keeps a
// message-only window of this class for the whole life of its process (its
// shell windows come and go with restarts, this one does not), and answers
// each command message with 1 once it is done.
#pragma once

#include <windows.h>

namespace classic_shell {

inline constexpr wchar_t kControlClass[] = L"ClassicShellControl";

// Destroys every shell window, removes the tray icons it passed on to Wine's
// taskbar, builds the same layout again with new handles and broadcasts
// "TaskbarCreated", as a restarted shell does.
inline constexpr UINT kCommandRestart = WM_APP + 1;
// Shows every child of its taskbars again, then broadcasts WM_SETTINGCHANGE,
// as a shell does when it lays its taskbar out again.
inline constexpr UINT kCommandRelayout = WM_APP + 2;
// Removes its windows and relayed tray icons and ends the process.
inline constexpr UINT kCommandQuit = WM_APP + 3;

}  // namespace classic_shell
