#!/bin/bash
# The real program at one scale (E2E_DPI: 96, 120, 144 or 192 pixels per
# inch, the session's LogPixels): the about window is as much larger as the
# scale, the menu's items as much taller, and no caption of the about window
# is wider than its control (the program's own form, measured by a driver
# in a process as DPI-aware as the program).
source "$(dirname "$0")/lib.sh"
export E2E_DPI=${E2E_DPI:-144}
DPI=$E2E_DPI
e2e_begin "dpi_$DPI"
source "$E2E_DIR/app_lib.sh"

# At 96 pixels per inch (measured): the about window with Wine's frame, and
# the menu window, 3 pixels of frame around its items.
ABOUT_W=241 ABOUT_H=332 MENU_H=213
scaled() { echo $((($1 * DPI + 48) / 96)); }
# within <what> <want> <got>: no more than 5 % apart
within() {
  local d=$(($3 - $2))
  ((d < 0)) && d=$((-d))
  check "$1 is $3, within 5 % of $2" test $((d * 100)) -le $(($2 * 5))
}

nimbrel_start

choose up  # "About Nimbrel!", the last item
poll_until 5 "\"About Nimbrel!\" shows the about window" probe wait TForm "$TITLE" 100
about=$(probe find "TForm=$TITLE")
read -r l t r b < <(probe rect "$about")
within "the about window's width at $DPI DPI" "$(scaled $ABOUT_W)" $((r - l))
within "the about window's height at $DPI DPI" "$(scaled $ABOUT_H)" $((b - t))

open_menu
read -r l t r b < <(probe rect "$MENU")
within "the menu's height at $DPI DPI" "$(scaled $MENU_H)" $((b - t))
probe keys escape >/dev/null
poll_until 5 "Escape closes the menu" menu_closed

choose up up  # "Close"
poll_until 20 "the program ends" not nimbrel_running

# The program's form, made by the program's code, at the session's DPI.
report=$(timeout 60 wine "$DRIVERS_DIR/dpi_driver.exe" 2>>"$E2E_RUN/dpi_driver.err" </dev/null |
  tr -d '\r')
printf '%s\n' "$report" >"$E2E_RUN/dpi_driver.out"
check "the driver's form is laid out for $DPI DPI" contains "form dpi=$DPI " "$report"
texts=0
while read -r _ name widest width font; do
  widest=${widest#widest=} width=${width#width=}
  check "$name's widest line ($widest px, $font) fits its $width px" \
    test "$widest" -le "$width"
  texts=$((texts + 1))
done < <(grep '^text ' <<<"$report")
check_eq "the driver measured the four captions" 4 "$texts"

e2e_pass
