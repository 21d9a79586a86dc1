#!/bin/bash
# The menu for the keyboard and for high contrast. The program's own menu,
# opened with the mouse on its tray icon: a letter typed in it chooses the one
# item whose caption starts with it, on the top level and in a sub-menu.
# Then the menu component with high contrast on paints the band and the items
# in the system's colours only, as a screenshot shows (the program's title in
# the band is the host tests' to check: the driver draws none).
source "$(dirname "$0")/lib.sh"
e2e_begin menu_access
source "$E2E_DIR/app_lib.sh"

menus_open_at_least() { (($(menus_open) >= $1)); }

nimbrel_start
open_menu
# "Icon Manager" is the only top-level item with an I: its sub-menu opens.
probe keys i >/dev/null
poll_until 5 "the letter I opens the Icon Manager sub-menu" menus_open_at_least 2
# In it, "Back color" is the only item with a B: the colour dialog opens.
probe keys b >/dev/null
DIALOG=$(probe wait "#32770" "Color" 5000) || fail "the letter B opened no colour dialog"
e2e_say "ok - the letter B chooses \"Back color\" (the colour dialog opens)"
check_eq "the menu closed when the item was chosen" 0 "$(menus_open)"
probe button "$DIALOG" Cancel >/dev/null
poll_until 5 "the colour dialog closes" probe gone "#32770" "Color" 100
check "the program runs on" nimbrel_running

# Wine has no high contrast to turn on; the scenario notices when it has.
if out=$(probe highcontrast on 2>&1); then
  fail "Wine now takes SPI_SETHIGHCONTRAST ($out): turn it on for the program instead"
fi
check_eq "Wine says high contrast is off" "on=0" "$(probe highcontrast)"

driver_start menu "$DRIVERS_DIR/menu_driver.exe"
# Wine's classic scheme: menu, highlight and highlight text.
MENU_BG="#D4D0C8" HILITE_BG="#0A246A" HILITE_TEXT="#FFFFFF"
driver_cmd menu contrast on >/dev/null
probe move 900 700 >/dev/null
menu_popup 100 100
poll_until 10 "the menu opens" probe wait "#32768" - 100
sleep 0.3
MENU=$(probe wait "#32768" - 100)
read -r L T R B < <(probe rect "$MENU")
shot=$(screenshot contrast)
check_eq "the band is the highlight colour at the top" "$HILITE_BG" "$(pixel $((L + 10)) $((T + 3)) "$shot")"
check_eq "and at the bottom" "$HILITE_BG" "$(pixel $((L + 10)) $((B - 4)) "$shot")"
check_eq "no shadow line at its edge" "$HILITE_BG" "$(pixel $((L + 22)) $((T + 60)) "$shot")"
gradient=$(count_colour "$shot" "$L" "$T" 24 $((B - T)) "#8080([9A-F][0-9A-F]|8[1-9A-F])")
check_eq "no gradient colour in the band" 0 "$gradient"
check_eq "items on the menu colour" "$MENU_BG" "$(pixel $((R - 12)) $((T + 13)) "$shot")"
probe keys Down >/dev/null
sleep 0.3
shot=$(screenshot contrast_selected)
check_eq "the selected item is the highlight colour" "$HILITE_BG" "$(pixel $((R - 12)) $((T + 5)) "$shot")"
white=$(count_colour "$shot" $((L + 54)) $((T + 5)) 80 14 "$HILITE_TEXT")
check "its caption in the highlight text colour ($white pixels)" test "$white" -ge 30
probe keys Escape >/dev/null
_driver_reply menu 20 >/dev/null

# Off again when the menu next opens: the band's gradient is back.
driver_cmd menu contrast off >/dev/null
menu_popup 100 100
poll_until 10 "the menu opens again" probe wait "#32768" - 100
sleep 0.3
check_eq "with high contrast off the band starts in its own colour" "#8080FF" \
  "$(pixel $((L + 10)) $((T + 3)) "$(screenshot plain)")"
probe keys Escape >/dev/null
_driver_reply menu 20 >/dev/null

e2e_pass
