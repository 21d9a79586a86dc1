#!/bin/bash
# The program's own menu as a user gets it: the right mouse button on the
# tray icon opens it, and a screenshot shows the band (gradient, shadow and
# highlight lines, the title written upwards) down the top-level menu, each
# tagged item's picture beside it, and sub-menus with neither.
source "$(dirname "$0")/lib.sh"
e2e_begin tray_menu

app=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
TRAY_X=1013 TRAY_Y=757   # the icon's place at the right end of Wine's taskbar

before=$(screenshot before)
wine "$app" >"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
tray_changed() {
  local now
  now=$(screenshot tray-now)
  [[ $(convert "$before" -crop 16x16+1006+750 +repage -format '%#' info:) != \
     $(convert "$now" -crop 16x16+1006+750 +repage -format '%#' info:) ]]
}
poll_until 20 "the program's icon appears in the tray" tray_changed

probe click "$TRAY_X" "$TRAY_Y" right >/dev/null
poll_until 10 "the right mouse button on the icon opens the menu" probe wait "#32768" - 100
probe move 200 200 >/dev/null   # the pointer off the menu and the icon (no tooltip, no highlight)
sleep 0.5
menu=$(probe find "#32768")
read -r L T R B < <(probe rect "$menu")
e2e_say "   menu window at $L $T $R $B"
shot=$(screenshot menu)

# The band. Wine hands the owner the menu window's DC with the window's
# origin and its whole area as the clip box, so the band's column k is screen
# column L + k and it runs the window's whole height; Wine then draws its
# 3-pixel menu frame over the outermost rows and columns.
rgb() { pixel "$1" "$2" "$shot"; }
H=$((B - T))                      # the band's height
top=$((T + 3)) bottom=$((B - 4))  # its first and last rows not under the frame
check_eq "the band's top row is RGB (128, 128, 255)" "#8080FF" "$(rgb $((L + 20)) "$top")"
check_eq "the band's bottom row is RGB (128, 128, 128)" "#808080" "$(rgb $((L + 20)) "$bottom")"
for y in "$top" $((T + H / 2)) "$bottom"; do
  check_eq "column 22 is the shadow line (row $((y - T)))" "#808080" "$(rgb $((L + 22)) "$y")"
  check_eq "column 23 is the highlight line (row $((y - T)))" "#FFFFFF" "$(rgb $((L + 23)) "$y")"
  col21=$(rgb $((L + 21)) "$y")
  check "column 21 is left unpainted (row $((y - T)): $col21)" not contains "#8080" "$col21"
done

# Only blue changes from top to bottom, never getting bluer.
convert "$shot" -crop "1x$((bottom - top + 1))+$((L + 20))+$top" -depth 8 txt:- >"$E2E_RUN/band-column.txt"
check "down the band only blue changes and it never rises" awk -F'[(,)]' '
  NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0
           if (r != 128 || g != 128 || b < 128 || b > 255) bad = 1
           if (NR > 2 && b > last) bad = 1
           last = b }
  END { exit bad }' "$E2E_RUN/band-column.txt"

# The title: pixels other than the gradient in the band's columns 3 to 19,
# none in the band's last five rows (it starts five pixels above the bottom
# and reads upwards).
convert "$shot" -crop "17x$((bottom - top + 1))+$((L + 3))+$top" -depth 8 txt:- >"$E2E_RUN/band.txt"
rows=$(awk -F'[:,() ]+' -v off=3 'NR > 1 { r = $3 + 0; g = $4 + 0
  if (!(r == 128 && g == 128)) print $2 + off }' "$E2E_RUN/band.txt" | sort -n | uniq)
check "the title shows in the band ($(wc -l <<<"$rows") rows)" test "$(wc -l <<<"$rows")" -gt 40
lowest=$(tail -n1 <<<"$rows")
check "the title stays above the band's last five rows (lowest row $lowest of $H)" \
  test "$lowest" -lt $((H - 5))
check "the title starts near the bottom and reads upwards" test "$lowest" -gt $((H - 20))

# Pictures: each tagged top-level item shows its cell, in menu order.
python3 "$E2E_DIR/find_pictures.py" "$shot" "$L" "$T" "$R" "$B" >"$E2E_RUN/pictures.txt"
found=$(awk -F'[= ]' '{ print $6, $2 }' "$E2E_RUN/pictures.txt" | sort -n | awk '{ print $2 }' | tr '\n' ' ')
# Icon Manager, Desktop options, Display properties, Control panel, Start
# screensaver, Power manager, Autorun, Close, About: tags 1 7 5 9 11 10 2 3 6.
check_eq "a picture beside each tagged item, top to bottom" "0 6 4 8 10 9 1 2 5 " "$found"
check_eq "all in one column beside the band" 1 \
  "$(awk -F'[= ]' '{ print $4 }' "$E2E_RUN/pictures.txt" | sort -u | wc -l)"
px=$(awk -F'[= ]' 'NR == 1 { print $4 }' "$E2E_RUN/pictures.txt")
check "the pictures are right of the band" test "$px" -ge $((L + 24))

# Sub-menus: keyboard from the probe (X focus stays elsewhere under Wine).
menus_shown() { probe tree | grep -c '#32768.*visible=1' || true; }
menus_shown_is() { [[ $(menus_shown) == "$1" ]]; }
submenu_check() {  # <name> <keys...>
  local name=$1
  shift
  probe keys "$@" >/dev/null
  poll_until 5 "the $name sub-menu opens" menus_shown_is 2
  sleep 0.3
  local sub sl st sr sb s
  sub=$(probe tree | grep '#32768.*visible=1' | grep -v "hwnd=$menu " | head -n1 | sed 's/.*hwnd=\([^ ]*\).*/\1/')
  read -r sl st sr sb < <(probe rect "$sub")
  s=$(screenshot "sub-$name")
  convert "$s" -crop "30x$((sb - st))+$sl+$st" -depth 8 txt:- >"$E2E_RUN/sub-$name.txt"
  check "the $name sub-menu has no band" awk -F'[:,() ]+' '
    NR > 1 && $3 == 128 && $4 == 128 && $5 > 128 { exit 1 }' "$E2E_RUN/sub-$name.txt"
  python3 "$E2E_DIR/find_pictures.py" "$s" "$sl" "$st" "$sr" "$sb" >"$E2E_RUN/sub-$name-pictures.txt"
  check "the $name sub-menu has no pictures" test ! -s "$E2E_RUN/sub-$name-pictures.txt"
  probe keys Left >/dev/null
  poll_until 5 "the $name sub-menu closes" menus_shown_is 1
}
submenu_check icon-manager Down Right
submenu_check desktop-options Down Right
submenu_check power-manager Down Down Down Down Right
submenu_check autorun Down Right
probe keys Escape >/dev/null
poll_until 5 "Escape closes the menu" not probe wait "#32768" - 100

e2e_pass
