// How the running shell's windows are found. Each lookup follows the classic
// shell's chain first; the fallbacks for later shells are tried only where
// that chain finds nothing. Each returns 0 for a window it cannot find.
#pragma once

#include <vector>

#include "platform/win_types.h"

win::Hwnd FindDesktopView();
// The desktop's icon view, a child of its view.
win::Hwnd FindIconList(win::Hwnd desktopView);
win::Hwnd FindTaskBar();
win::Hwnd FindTrayClock();
win::Hwnd FindAppSwitchBar();
win::Hwnd FindQuickLaunch();
win::Hwnd FindStartButton();
// The notification area's icons (not its clock).
win::Hwnd FindTrayIcons();

// The taskbars of further monitors, and their parts: each follows the main
// taskbar's start button, task buttons and clock.
std::vector<win::Hwnd> FindSecondaryTaskbars();
win::Hwnd FindSecondaryStartButton(win::Hwnd taskBar);
win::Hwnd FindSecondaryAppSwitchBar(win::Hwnd taskBar);
win::Hwnd FindSecondaryTrayClock(win::Hwnd taskBar);
// The further taskbar as a whole.
win::Hwnd SecondaryTaskbarItself(win::Hwnd taskBar);
