#!/bin/bash
# The real program on a shell nobody here wrote: Wine's own desktop, with no
# classic shell. Its explorer has the only "Shell_TrayWnd" and a start
# "Button"; it shows that button again whenever it lays its taskbar out, which
# opening another program's menu makes it do.
source "$(dirname "$0")/lib.sh"
E2E_LAYOUT=none
e2e_begin app_wine_desktop
source "$E2E_DIR/app_lib.sh"

check "there is no classic shell (no Progman)" not probe find Progman
[[ -n $START_BUTTON ]] || fail "Wine's taskbar has no start button"
check "Wine's start button is visible" probe visible "$START_BUTTON"
probe tree >"$E2E_RUN/wine-desktop-tree.txt"
nimbrel_start
# Wine's taskbar has no desktop view, task switch window, quick launch bar
# or clock of the classic kinds: only the start button is offered.
desktop_options_offered "Wine's desktop" desktop tasks quick clock

choose down down right down
poll_until 5 "\"Start button visible\" unchecked hides Wine's start button" \
  not probe visible "$START_BUTTON"

# Opening the menu makes Wine's taskbar lay itself out.
open_menu
probe keys escape >/dev/null
poll_until 5 "Escape closes the menu" menu_closed
# The taskbar shows it again as the menu goes; the program hides it again
# once its menu has returned and the shell has been heard (a loaded run saw it
# in sight for 0.15 s after the menu window was gone), and looks again over
# the next seconds for a taskbar that lays itself out later still.
poll_until 5 "the start button is hidden again after the menu opened and closed" \
  not probe visible "$START_BUTTON"
open_menu
probe keys down escape escape >/dev/null
poll_until 5 "the menu closes again" menu_closed
poll_until 5 "and after a second time" not probe visible "$START_BUTTON"
screenshot hidden >/dev/null

choose up up
poll_until 10 "\"Close\" ends the program" not nimbrel_running
check "\"Close\" shows Wine's start button again" probe visible "$START_BUTTON"

e2e_pass
