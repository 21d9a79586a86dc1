#!/bin/bash
# The tray icon and the application's window as a person meets them: only
# the icon at start; the right button opens the menu as it goes down and its
# release chooses nothing; the left button opens nothing; the about window
# brings the taskbar button, and minimising it hides both to the tray.
source "$(dirname "$0")/lib.sh"
e2e_begin tray_icon
source "$E2E_DIR/settings_lib.sh"
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"

nimbrel_start
poll_until 20 "the icon appears in the tray" icon_shown
APP=$(probe find "TApplication=$NIMBREL_TITLE")
FORM=$(probe find "TForm=$NIMBREL_TITLE")
[[ $APP != 0x0 && $FORM != 0x0 ]] || fail "the program's windows are not there"
check "no window of the program is visible at start" not probe visible "$FORM"
check "no taskbar button: the application window is hidden" not probe visible "$APP"

xdotool mousemove "$TRAY_X" "$TRAY_Y" mousedown 3
poll_until 5 "the menu opens while the right button is down" prints 1 menus_open
xdotool mouseup 3
sleep 1
check_eq "its release chooses nothing: the menu stays open" 1 "$(menus_open)"
check "nothing ran: the about window stays hidden" not probe visible "$FORM"
probe keys escape >/dev/null
poll_until 5 "Escape closes the menu" prints 0 menus_open
check "the program still runs" nimbrel_running

xdotool mousemove "$TRAY_X" "$TRAY_Y" click 1
sleep 1
check_eq "the left button opens nothing" 0 "$(menus_open)"
xdotool mousemove 300 200

choose up   # "About Nimbrel!", the last item
poll_until 5 "the about window shows" probe visible "$FORM"
check "and with it the taskbar button" probe visible "$APP"
# The form paints its controls: the black panel, and the "Hide" button raised
# (a light top edge above a dark bottom one). The client area starts inside a
# 4-pixel frame and a 19-pixel caption; a few pixels either way do not matter.
read -r left top _ _ < <(probe rect "$FORM")
shot=$(screenshot about)
check_eq "the panel is black" "#000000" "$(pixel $((left + 19)) $((top + 110)) "$shot")"
column=$(convert "$shot" -crop 1x36+$((left + 34))+$((top + 291)) +repage -depth 8 txt:- |
  awk 'NR > 1 { print $3 }' | uniq | tr '\n' ' ')
check "the Hide button is raised ($column)" grep -q '#FFFFFF.*#808080' <<<"$column"

probe post "$FORM" 0x112 0xF020 0 >/dev/null   # the minimise box
poll_until 5 "minimising hides the about window to the tray" not probe visible "$FORM"
check "and its taskbar button" not probe visible "$APP"
check "the icon stays" icon_shown

choose up
poll_until 5 "About Nimbrel! shows the window again" probe visible "$FORM"
check "the application is restored with it" probe visible "$APP"
style=$(window_field "$APP" style)
check "the application window is no longer minimised" test $((style & 0x20000000)) = 0

probe post "$FORM" 0x112 0xF060 0 >/dev/null   # the close box
poll_until 10 "the close box ends the program" nimbrel_ended
poll_until 5 "the icon is gone" not icon_shown
e2e_pass
