#!/bin/bash
# The notification area's icons (E2E_LAYOUT 2000, xp, 7 or 10): --hide tray hides
# their toolbar and leaves the clock; a re-layout and a restart of the shell
# keep it hidden; --show tray and Close show it; a run killed while it is
# hidden leaves it to the next start, which shows it. No check mark stores it.
source "$(dirname "$0")/lib.sh"
LAYOUT=${E2E_LAYOUT:-2000}
e2e_begin "tray_icons_$LAYOUT"
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'
case $LAYOUT in
  2000) ICONS_CHAIN=Shell_TrayWnd/TrayNotifyWnd/ToolbarWindow32 ;;
  xp | 7 | 10) ICONS_CHAIN=Shell_TrayWnd/TrayNotifyWnd/SysPager/ToolbarWindow32 ;;
  *) fail "no notification toolbar chain for layout $LAYOUT" ;;
esac
CLOCK_CHAIN=Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass

icons() { probe find "$ICONS_CHAIN"; }
clock() { probe find "$CLOCK_CHAIN"; }
# The toolbar's place on the screen, as drawn: its one icon or the area behind.
icons_look() {
  local l t r b
  read -r l t r b < <(probe rect "$(icons)")
  convert "$(screenshot "$1")" -crop $((r - l))x$((b - t))+"$l"+"$t" +repage -depth 8 rgb:- | md5sum
}
status_says() { nimbrel_cmd --status && grep -qx "tray=$1" <<<"$CMD_OUT"; }

ICONS=$(icons) || fail "layout $LAYOUT has no $ICONS_CHAIN"
xdotool mousemove 300 200
SHOWN_LOOK=$(icons_look shown)

nimbrel_start
nimbrel_cmd --hide tray
check_eq "--hide tray exits 0" 0 "$CMD_RC"
check "the notification toolbar is hidden" not probe visible "$ICONS"
check "the clock stays" probe visible "$(clock)"
check "--status says tray=hidden" status_says hidden
check "its icon is gone from the screen" not prints "$SHOWN_LOOK" icons_look hidden

# ---- the shell lays its taskbar out again, then restarts ----
shell_relayout || fail "the re-layout command failed"
check "the fixture showed the hidden parts again" grep -q '^relayout shown=[1-9]' "$SHELL_LOG"
poll_until 5 "the toolbar is hidden again after the re-layout" not probe visible "$ICONS"
check "the clock is still shown after the re-layout" probe visible "$(clock)"
shell_restart || fail "the restart command failed"
NEW_ICONS=$(icons) || fail "no notification toolbar after the restart"
check "the restart made a new toolbar" test "$NEW_ICONS" != "$ICONS"
poll_until 5 "the new toolbar is hidden" not probe visible "$NEW_ICONS"
check "the new clock is shown" probe visible "$(clock)"

nimbrel_cmd --show tray
check_eq "--show tray exits 0" 0 "$CMD_RC"
poll_until 5 "--show tray shows the toolbar" probe visible "$NEW_ICONS"
check "--status says tray=shown" status_says shown
check "its icon is back on the screen" prints "$SHOWN_LOOK" icons_look shown_again

# ---- Close shows it; nothing is stored for it ----
nimbrel_cmd --hide tray
poll_until 5 "hidden once more" not probe visible "$NEW_ICONS"
nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program has ended" not nimbrel_running
check "Close shows the toolbar" probe visible "$NEW_ICONS"
check "no stored value names it" not bash -c \
  "wine_tool reg query '$SECTION' </dev/null 2>/dev/null | grep -qi 'trayicons'"

# ---- killed while it is hidden ----
nimbrel_start
nimbrel_cmd --hide tray
poll_until 5 "a new run hides it" not probe visible "$NEW_ICONS"
nimbrel_kill
check "it stays hidden after the kill" not probe visible "$NEW_ICONS"
nimbrel_start
poll_until 5 "the next start shows it" probe visible "$NEW_ICONS"
check "--status says tray=shown" status_says shown
nimbrel_cmd --close
poll_until 10 "the program has ended" not nimbrel_running

e2e_pass
