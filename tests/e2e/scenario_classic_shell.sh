#!/bin/bash
# The desktop the other scenarios stand on: it looks like one, tray icons
# added through it land in Wine's tray, and clicks on them come back.
source "$(dirname "$0")/lib.sh"
e2e_begin classic_shell

icons=$(probe find "Progman/SHELLDLL_DefView/SysListView32=")
check_eq "the desktop shows its icons" "count=5" "$(probe listview "$icons" | grep count=)"
check "the icons are labelled" contains 'text="My Computer"' "$(probe lvitems "$icons")"

shot=$(screenshot desktop)
check_eq "the desktop is teal" "#008080" "$(pixel 500 300 "$shot")"
check_eq "the taskbar is grey" "#D4D0C8" "$(pixel 700 745 "$shot")"

# Shell_NotifyIcon finds this taskbar first; the icon must reach Wine's.
probe_bg tray trayicon 30000 "probe icon"
poll_until 10 "a tray icon is accepted through the fixture's taskbar" \
  grep -q "added=1" "$E2E_RUN/tray.out"
# The icon sits at the right end of Wine's taskbar, in the corner left free.
probe click 1013 757 right
poll_until 5 "a right click on the tray icon reaches its owner" \
  grep -q "callback=WM_RBUTTONUP" "$E2E_RUN/tray.out"
probe click 1013 757 left
poll_until 5 "a left click on the tray icon reaches its owner" \
  grep -q "callback=WM_LBUTTONUP" "$E2E_RUN/tray.out"

e2e_pass
