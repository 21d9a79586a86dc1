#!/bin/bash
# The owner-drawn popup menu as Wine really shows it: the band down the left
# of the top-level menu only, pictures beside tagged items, check marks,
# separators, the highlight, and only a chosen command item running its click.
source "$(dirname "$0")/lib.sh"
e2e_begin menu_painting

driver_start menu "$DRIVERS_DIR/menu_driver.exe"

reply_field() { _driver_reply menu 20 | awk -F= -v k="$1" '$1 == k { print $2 }'; }
# Visible menu windows, topmost first: "hwnd left top right bottom".
menu_windows() {
  probe tree | awk '/class=#32768 / && / visible=1 / {
    for (i = 1; i <= NF; i++) {
      if ($i ~ /^hwnd=/) h = substr($i, 6)
      if ($i ~ /^rect=/) { r = substr($i, 6); gsub(",", " ", r) }
    }
    print h, r }'
}
submenu_open() { (($(menu_windows | wc -l) >= 2)); }

MENU_BG="#D4D0C8" SHADOW="#808080" HIGHLIGHT="#FFFFFF" HILITE_BG="#0A246A"

probe move 900 700 >/dev/null  # the pointer stays off the menu
menu_popup 100 100
poll_until 10 "the menu opens" probe wait "#32768" - 100
sleep 0.3
read -r menu L T R B < <(menu_windows | head -n1)
e2e_say "   menu $menu at $L $T $R $B"
shot=$(screenshot top)

# Wine's menu frame covers the band's first three columns and rows; the item
# rectangles start at (3, 3), and the band spans the clip box's height.
check_eq "band top is the start colour" "#8080FF" "$(pixel $((L + 10)) $((T + 3)) "$shot")"
check_eq "band bottom is the end colour" "#808080" "$(pixel $((L + 10)) $((B - 4)) "$shot")"
check_eq "only blue changes down the band" "#8080C2" "$(pixel $((L + 10)) $((T + 3 + 45)) "$shot")"
check_eq "column 21 is left to the menu" "$MENU_BG" "$(pixel $((L + 21)) $((T + 60)) "$shot")"
check_eq "column 22 is the shadow line" "$SHADOW" "$(pixel $((L + 22)) $((T + 60)) "$shot")"
check_eq "column 23 is the highlight line" "$HIGHLIGHT" "$(pixel $((L + 23)) $((T + 60)) "$shot")"
check_eq "the band runs to the bottom" "$HIGHLIGHT" "$(pixel $((L + 23)) $((B - 4)) "$shot")"

# Items: 20 px with a picture, 18 without, separators 9, from row 3.
# Pictures sit in a 22 px column that starts LeftMargin + 1 right of the item.
check_eq "the first item's picture (red)" "#FF0000" "$(pixel $((L + 39)) $((T + 13)) "$shot")"
check_eq "its white frame is transparent" "$MENU_BG" "$(pixel $((L + 32)) $((T + 13)) "$shot")"
check_eq "the second item's picture (yellow)" "#FFFF00" "$(pixel $((L + 39)) $((T + 33)) "$shot")"
check_eq "a separator: shadow line" "$SHADOW" "$(pixel $((L + 80)) $((T + 46)) "$shot")"
check_eq "a separator: highlight line under it" "$HIGHLIGHT" "$(pixel $((L + 80)) $((T + 47)) "$shot")"
check_eq "the picture of 'Display properties' (blue)" "#0000FF" "$(pixel $((L + 39)) $((T + 62)) "$shot")"
marks=$(count_colour "$shot" $((L + 28)) $((T + 72)) 22 18 "#000000")
check "a check mark beside 'Checked at the top' ($marks dark pixels)" test "$marks" -ge 12
check_eq "the picture of 'Close' (green)" "#00C000" "$(pixel $((L + 39)) $((T + 109)) "$shot")"
caption=$(count_colour "$shot" $((L + 54)) $((T + 62)) 100 14 "#000000")
check "caption text in the menu text colour ($caption pixels)" test "$caption" -ge 30

# The keyboard selects the first item and opens its sub-menu.
probe keys Down >/dev/null
sleep 0.3
shot=$(screenshot selected)
check_eq "the selected item gets the highlight" "$HILITE_BG" "$(pixel $((L + 90)) $((T + 4)) "$shot")"
white=$(count_colour "$shot" $((L + 54)) $((T + 5)) 80 14 "#FFFFFF")
check "its caption in the highlight text colour ($white pixels)" test "$white" -ge 30
check_eq "the band stays" "#8080FF" "$(pixel $((L + 10)) $((T + 3)) "$shot")"
probe keys Right >/dev/null
poll_until 5 "the sub-menu opens" submenu_open
sleep 0.3
read -r sub SL ST SR SB < <(menu_windows | grep -v "^$menu ")
e2e_say "   sub-menu $sub at $SL $ST $SR $SB"
shot=$(screenshot submenu)
# Band colours are #8080xx with xx above 80; the frame's shadow is #808080.
band=$(count_colour "$shot" "$SL" "$ST" 24 $((SB - ST)) "#8080([9A-F][0-9A-F]|8[1-9A-F])")
check_eq "no band in the sub-menu" 0 "$band"
for c in "#FF0000" "#FFFF00" "#0000FF" "#00C000"; do
  check_eq "no picture $c in the sub-menu" 0 "$(count_colour "$shot" "$SL" "$ST" $((SR - SL)) $((SB - ST)) "$c")"
done
# "Text color" (selected), "-", "Show arrows" (checked): 18 + 9 + 18 px.
marks=$(count_colour "$shot" $((SL + 3)) $((ST + 30)) 22 18 "#000000")
check "a check mark beside 'Show arrows' ($marks dark pixels)" test "$marks" -ge 12
check_eq "the sub-menu's first item is selected" "$HILITE_BG" "$(pixel $((SL + 60)) $((ST + 4)) "$shot")"
check_eq "its separator" "$SHADOW" "$(pixel $((SL + 60)) $((ST + 3 + 18 + 3)) "$shot")"

# Choosing the sub-menu's first item runs its click.
probe keys Return >/dev/null
check_eq "the chosen item in the sub-menu ran" "Text color" "$(reply_field clicked)"

# Escape from the menu runs nothing.
menu_popup 100 100
poll_until 10 "the menu opens again" probe wait "#32768" - 100
probe keys Escape >/dev/null
check_eq "Escape runs nothing" "none" "$(reply_field clicked)"

# Return on an item that opens a sub-menu, then Escape twice: Wine may answer
# with a value that is no command id; nothing runs.
menu_popup 100 100
poll_until 10 "the menu opens a third time" probe wait "#32768" - 100
probe keys Down Return >/dev/null
poll_until 5 "Return opens the sub-menu" submenu_open
probe keys Escape Escape >/dev/null
answer=$(_driver_reply menu 20)
e2e_say "   $(tr '\n' ' ' <<<"$answer")"
check_eq "the odd answer runs nothing" "clicked=none" "$(grep clicked= <<<"$answer")"

# The last item, chosen with the keyboard.
menu_popup 100 100
poll_until 10 "the menu opens a fourth time" probe wait "#32768" - 100
probe keys Up Return >/dev/null
check_eq "'Close' ran" "Close" "$(reply_field clicked)"

e2e_pass
