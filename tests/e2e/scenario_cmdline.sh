#!/bin/bash
# The command line while an instance runs: a second start hands its command
# over (the shell changes, the check marks follow into the stored settings),
# --status prints what is set, a second plain start shows the about window,
# bad input changes nothing, and only one tray icon is ever added.
source "$(dirname "$0")/lib.sh"
e2e_begin cmdline
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'

nimbrel_start
check_eq "the fixture saw the program's NIM_ADD" 1 "$(shell_nim_adds)"

# ---- a command handed over ----
nimbrel_cmd --hide start,clock
check_eq "--hide start,clock exits 0" 0 "$CMD_RC"
check "the start button is hidden" not probe visible "$START_BUTTON"
check "the clock is hidden" not probe visible "$CLOCK"
check "the desktop icons are untouched" probe visible "$DESKTOP_VIEW"

nimbrel_cmd --status
check_eq "--status exits 0" 0 "$CMD_RC"
check "--status prints start=hidden" grep -qx 'start=hidden' <<<"$CMD_OUT"
check "--status prints clock=hidden" grep -qx 'clock=hidden' <<<"$CMD_OUT"
check "--status prints icons=shown" grep -qx 'icons=shown' <<<"$CMD_OUT"
check_eq "--status prints one line per setting (the clean screen's three last)" 16 "$(grep -c '=' <<<"$CMD_OUT")"

# ---- a second plain start ----
about_window() { probe tree | grep -F "title=\"$TITLE\"" | grep 'class=TForm' | sed 's/.*hwnd=\(0x[0-9A-F]*\).*/\1/'; }
ABOUT=$(about_window)
[[ -n $ABOUT ]] || fail "no about window exists"
check "the about window is hidden before" not probe visible "$ABOUT"
nimbrel_cmd
check_eq "a second plain start exits 0" 0 "$CMD_RC"
poll_until 5 "the running instance shows its about window" probe visible "$ABOUT"
check "the running instance still runs" nimbrel_running
check_eq "the second start added no tray icon" 1 "$(shell_nim_adds)"
check_eq "one program window titled \"$TITLE\" is the about window" 1 \
  "$(probe tree | grep -F "title=\"$TITLE\"" | grep -c 'class=TForm' || true)"
# "Hide" at (6, 274) of the client area, as scenario_app_close finds it.
read -r WL WT WR WB < <(probe rect "$ABOUT")
FRAME=$(((WR - WL - 233) / 2))
xdotool mousemove $((WL + FRAME + 51)) $((WB - FRAME - 305 + 286)) click 1
poll_until 5 "\"Hide\" hides the about window again" not probe visible "$ABOUT"

# ---- bad input changes nothing ----
snapshot() {
  local h
  for h in "$START_BUTTON" "$CLOCK" "$DESKTOP_VIEW" \
    "$(probe find "Shell_TrayWnd")" "$(probe find "Shell_TrayWnd/ReBarWindow32/ToolbarWindow32")" \
    "$(probe find "Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32")"; do
    printf '%s ' "$(probe visible "$h" || true)"
  done
  probe listview "$ICON_LIST"
  wine_tool reg query "$SECTION" </dev/null 2>/dev/null | tr -d '\r' || true
  reg_query "$RUN_KEY" "Nimbrel!" || echo "no run entry"
  reg_query 'HKCR\lnkfile' IsShortcut || echo "no IsShortcut"
}
BEFORE=$(snapshot)
for line in "--bogus:--bogus" "--hide startbutton:startbutton" "--label-text red:red"; do
  args=${line%%:*} word=${line#*:}
  # shellcheck disable=SC2086 # the words of the line are the arguments
  nimbrel_cmd $args
  check_eq "$args exits 2" 2 "$CMD_RC"
  check "$args names \"$word\"" contains "\"$word\"" "$CMD_ERR"
done
check_eq "bad input changed no stored value and no shell element" "$BEFORE" "$(snapshot)"
check_eq "bad input added no tray icon" 1 "$(shell_nim_adds)"

# ---- the check marks followed the command into the stored settings ----
choose up up
poll_until 10 "\"Close\" from the menu ends the program" not nimbrel_running
check "the start button is shown again" probe visible "$START_BUTTON"
check "the clock is shown again" probe visible "$CLOCK"
check_eq "the start button's check mark is stored as cleared" "False" \
  "$(reg_query "$SECTION" Startbuttonvisible1_Checked)"
check_eq "the clock's check mark is stored as cleared" "False" \
  "$(reg_query "$SECTION" TrayClockVisible1_Checked)"
check_eq "the desktop icons' check mark is stored as set" "True" \
  "$(reg_query "$SECTION" Showdesktop1_Checked)"
check_eq "the fixture saw exactly one NIM_ADD in the whole scenario" 1 "$(shell_nim_adds)"

e2e_pass
