#!/bin/bash
# The about window and the ways the program ends: "Hide", the close box,
# "Close"; each end shows every hidden element again and removes the icon.
source "$(dirname "$0")/lib.sh"
e2e_begin app_close
source "$E2E_DIR/app_lib.sh"

nimbrel_start
check_eq "no window is visible at start" 0 "$(visible_windows)"

# ---- About, Hide, close box ----
about_window() { probe tree | grep -F "title=\"$TITLE\"" | grep 'class=TForm' | sed 's/.*hwnd=\(0x[0-9A-F]*\).*/\1/'; }
ABOUT=$(about_window)
[[ -n $ABOUT ]] || fail "no about window exists"
choose up
poll_until 5 "\"About Nimbrel!\" shows the about window" probe visible "$ABOUT"
read -r WL WT WR WB < <(probe rect "$ABOUT")
# The client area is 233 x 305 under the caption; the frame is equal on three sides.
FRAME=$(((WR - WL - 233) / 2))
CX=$((WL + FRAME)) CY=$((WB - FRAME - 305))
shot=$(screenshot about)
check_eq "the about panel is black" "#000000" "$(pixel $((CX + 12)) $((CY + 80)) "$shot")"
check "the title block is written in grey" \
  test "$(count_colour "$shot" $((CX + 21)) $((CY + 25)) 185 52 '#808080')" -gt 100
check "the promotion text is written in white" \
  test "$(count_colour "$shot" $((CX + 21)) $((CY + 96)) 181 104 '#FFFFFF')" -gt 100
check "the logo is drawn below it" \
  test "$(count_colour "$shot" $((CX + 13)) $((CY + 208)) 200 50 '#000000')" -lt 9000
# "Hide" at (6, 274), 90 x 25.
xdotool mousemove $((CX + 51)) $((CY + 286)) click 1
poll_until 5 "\"Hide\" hides the about window" not probe visible "$ABOUT"
check "the program runs on after \"Hide\"" nimbrel_running
check "the icon stays after \"Hide\"" icon_shown

# Hide two elements, then end the program with the about window's close box.
choose down down right down
poll_until 5 "the start button is hidden again" not probe visible "$START_BUTTON"
choose down down right down down down down
poll_until 5 "the tray clock is hidden" not probe visible "$CLOCK"
choose up
poll_until 5 "the about window is shown again" probe visible "$ABOUT"
read -r WL WT WR WB < <(probe rect "$ABOUT")
xdotool mousemove $((WR - FRAME - 10)) $((WT + FRAME + 9)) click 1
poll_until 10 "the close box ends the program" not nimbrel_running
check "the start button is shown again at the end" probe visible "$START_BUTTON"
check "the tray clock is shown again at the end" probe visible "$CLOCK"
poll_until 5 "the icon is gone" icon_gone

# ---- a second run ended with "Close" ----
nimbrel_start
choose down down right
poll_until 5 "\"Show desktop\" hides the icons" not probe visible "$ICON_LIST"
choose down down right down down
poll_until 5 "\"Application Switchbar visible\" hides the task buttons" \
  not probe visible "$(probe find "Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32")"
choose up up
poll_until 10 "\"Close\" ends the program" not nimbrel_running
poll_until 5 "the icon is gone after \"Close\"" icon_gone
check "the icons are shown again after \"Close\"" probe visible "$ICON_LIST"
check "the task buttons are shown again after \"Close\"" \
  probe visible "$(probe find "Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32")"
check_eq "no Run entry is left behind" "" "$(reg_query "$RUN_KEY" "Nimbrel!" || true)"

e2e_pass
