#!/bin/bash
# The headless run: the program on the classic shell under Xvfb, driven
# through a short session as a user would drive it (the tray icon's menu, a
# sub-menu, hiding and showing parts of the shell, the icon label colours,
# the about window, closing), with a picture of each step written to
# out/tour/ (or $TOUR_OUT). Each step waits for its effect, so a tour that
# gets through is also a test (CTest runs it as e2e_tour).
# E2E_DPI=120, 144 or 192 runs it at 125, 150 or 200 %: the menu and the
# about window only (the colour dialog's swatches move with the scale), as
# 02-menu-150.png and 07-about-150.png.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${TOUR_OUT:-$ROOT/out/tour}
export E2E_XVFB=1
export E2E_RERUN_HINT="./run.sh --headless"
source "$ROOT/tests/e2e/lib.sh"
DPI=${E2E_DPI:-96}
SUFFIX=""
((DPI == 96)) || SUFFIX="-$((DPI * 100 / 96))"
e2e_begin "tour$SUFFIX"
rm -rf "$OUT"
mkdir -p "$OUT"

app=$(nimbrel_exe) || fail "Nimbrel.exe is not built (scripts/build.sh win64)"
TRAY_X=1013 TRAY_Y=757   # the program's icon at the right end of Wine's taskbar

# shot <name> [left top right bottom]: the screen, or a part of it, as $OUT/<name>.png
shot() {
  local file
  file=$(screenshot "$1")
  if (($# == 5)); then
    convert "$file" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage "$OUT/$1.png"
  else
    cp "$file" "$OUT/$1.png"
  fi
}
rect_of() { probe rect "$1"; }
menus_shown() { probe tree | grep -c '#32768.*visible=1' || true; }
menus_shown_is() { [[ $(menus_shown) == "$1" ]]; }
# The right mouse button on the tray icon, then the pointer out of the way.
open_menu() {
  probe click "$TRAY_X" "$TRAY_Y" right >/dev/null
  poll_until 10 "the menu opens" menus_shown_is 1
  probe move 200 200 >/dev/null
  sleep 0.3
}
# choose <what> <keys...>: opens the menu and picks an item with the keyboard.
choose() {
  local what=$1
  shift
  open_menu
  probe keys "$@" Return >/dev/null
  poll_until 10 "\"$what\" chosen, the menu closes" menus_shown_is 0
}
# The union of the shown menus' rectangles, with a margin.
menus_rect() {
  probe tree | grep '#32768.*visible=1' | sed 's/.*rect=\([-0-9,]*\).*/\1/' |
    awk -F, 'NR == 1 { l = $1; t = $2; r = $3; b = $4 }
      { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
      END { l -= 8; t -= 8; r += 8; b += 8; if (l < 0) l = 0; if (t < 0) t = 0
            if (r > 1024) r = 1024; if (b > 768) b = 768; print l, t, r, b }'
}

start_button=$(probe find "Shell_TrayWnd/Button")
desktop_view=$(probe find "Progman/SHELLDLL_DefView")
icons=$(probe find "Progman/SHELLDLL_DefView/SysListView32=")

# 1. The program starts with nothing but its icon in the tray.
before=$(screenshot before)
wine "$app" >"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
nimbrel=$!
tray_changed() {
  [[ $(convert "$before" -crop 16x16+1006+750 +repage -format '%#' info:) != \
     $(convert "$(screenshot tray-now)" -crop 16x16+1006+750 +repage -format '%#' info:) ]]
}
poll_until 20 "the program's icon appears in the tray" tray_changed
shot 01-desktop

# 2. Its menu, from the right mouse button on the icon.
open_menu
read -r l t r b < <(menus_rect)
shot "02-menu$SUFFIX" "$l" "$t" 1024 768
if ((DPI == 96)); then

# 3. A sub-menu: Desktop options.
probe keys Down Down Right >/dev/null
poll_until 5 "the Desktop options sub-menu opens" menus_shown_is 2
sleep 0.3
read -r l t r b < <(menus_rect)
shot 03-desktop-options "$l" "$t" "$r" "$b"

# 4. Hiding the start button (the second item of that sub-menu), then the icons.
probe keys Down Return >/dev/null
poll_until 10 "\"Start button visible\" hides the start button" not probe visible "$start_button"
choose "Show desktop" Down Down Right
poll_until 10 "\"Show desktop\" hides the desktop icons" not probe visible "$desktop_view"
shot 04-hidden

# ... and showing them again.
choose "Show desktop" Down Down Right
poll_until 10 "the desktop icons are back" probe visible "$desktop_view"
choose "Start button visible" Down Down Right Down
poll_until 10 "the start button is back" probe visible "$start_button"

# 5. The icon labels: yellow text on a blue back, no longer transparent.
pick_colour() {  # <what> <x> <y> of a basic colour swatch in Wine's colour dialog
  poll_until 10 "the colour dialog opens for $1" probe wait "#32770" Color 100
  local dialog
  dialog=$(probe find "#32770=Color")
  read -r l t r b < <(rect_of "$dialog")
  [[ $1 == "Text color" ]] && shot 05-colour-dialog "$l" "$t" "$r" "$b"
  # The basic colours are a grid of 8 x 6 swatches, 30 x 23 pixels apart.
  probe click $((l + $2)) $((t + $3)) left >/dev/null
  probe button "$dialog" OK >/dev/null
  poll_until 10 "the colour dialog closes" probe gone "#32770" Color 100
}
choose "Text color" Down Right
pick_colour "Text color" 62 83       # yellow: row 2, column 2
choose "Back color" Down Right Down
pick_colour "Back color" 154 129     # blue: row 4, column 5
choose "Transparent icons!" Down Right Down Down
colours=$(probe listview "$icons")
e2e_say "   icon labels: $colours"
check "the label text is yellow" contains "textcolor=0x0000FFFF" "$colours"
check "the label back is blue" contains "textbkcolor=0x00FF0000" "$colours"
read -r l t r b < <(rect_of "$icons")
shot 06-label-colours "$l" "$t" $((l + 170)) $((t + 330))
else
  probe keys Escape >/dev/null
  poll_until 5 "the menu closes" menus_shown_is 0
fi

# 6. The about window.
choose "About Nimbrel!" Up
poll_until 10 "the about window shows" probe wait TForm "Nimbrel! 2000" 100
sleep 0.5
about=$(probe find "TForm=Nimbrel! 2000")
read -r l t r b < <(rect_of "$about")
shot "07-about$SUFFIX" "$l" "$t" "$r" "$b"

# 7. Close: the program ends and puts the shell back as it was.
choose "Close" Up Up
poll_until 20 "the program ends" not kill -0 "$nimbrel"
check "the start button is shown" probe visible "$start_button"
((DPI != 96)) || shot 08-closed

e2e_say "screenshots: $OUT"
e2e_pass
