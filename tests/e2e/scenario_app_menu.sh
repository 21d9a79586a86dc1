#!/bin/bash
# The program's menu and commands: no window at start, the menu's entries,
# the desktop options, the colour dialog, the Run entry and the arrows.
source "$(dirname "$0")/lib.sh"
e2e_begin app_menu
source "$E2E_DIR/app_lib.sh"

nimbrel_start
check_eq "no window is visible at start" 0 "$(visible_windows)"
check "the fixture's start button is visible" probe visible "$START_BUTTON"

# ---- the menu: 12 top-level entries, 3 of them separators, 4 sub-menus ----
open_menu
read -r ML MT MR MB < <(probe rect "$MENU")
COLX=$((MR - 12))   # a column inside the items, right of any text
column() { convert "$(screenshot "$1")" -crop "1x$((MB - MT))+$COLX+$MT" +repage -depth 8 txt:- | tail -n +2 | awk '{print $3}'; }
column menu_plain >"$E2E_RUN/col0"
selected_rows() { # the rows that differ from the unselected menu: "first last"
  column "$1" >"$E2E_RUN/col1"
  paste "$E2E_RUN/col0" "$E2E_RUN/col1" | awk '$1 != $2 { if (!f) f = NR; l = NR } END { print f, l }'
}
items=() subs=0 separators=0 prev_last=""
for ((i = 0; i < 12; i++)); do
  probe keys down >/dev/null
  sleep 0.2
  rows=$(selected_rows "menu_sel_$i")
  [[ ${#items[@]} -gt 0 && $rows == "${items[0]}" ]] && break
  items+=("$rows")
  read -r first last <<<"$rows"
  [[ -n $prev_last && $first -gt $((prev_last + 1)) ]] && separators=$((separators + 1))
  prev_last=$last
  probe keys right >/dev/null
  sleep 0.3
  if [[ $(menus_open) == 2 ]]; then
    subs=$((subs + 1))
    probe keys left >/dev/null
    sleep 0.2
  fi
done
check_eq "the menu has 9 commands and sub-menus" 9 "${#items[@]}"
check_eq "3 separators lie between them" 3 "$separators"
check_eq "4 of them open a sub-menu" 4 "$subs"
check_eq "the menu has 12 top-level entries" 12 "$((${#items[@]} + separators))"
probe keys escape >/dev/null
sleep 0.3
probe keys escape >/dev/null
poll_until 5 "Escape closes the menu" prints 0 menus_open
check "closing the menu ran no command (start button still there)" probe visible "$START_BUTTON"
check "closing the menu ran no command (program still running)" nimbrel_running
check_eq "closing the menu ran no command (no window)" 0 "$(visible_windows)"

# Wine's quirk: Return on a sub-menu item, then Escape twice, makes
# TrackPopupMenu answer something that is no command.
open_menu
probe keys down return >/dev/null
sleep 0.3
probe keys escape >/dev/null
sleep 0.3
probe keys escape >/dev/null
poll_until 5 "the menu closes" prints 0 menus_open
sleep 0.5
check "Return on a sub-menu then Escape ran no command (start button)" probe visible "$START_BUTTON"
check "Return on a sub-menu then Escape ran no command (icons)" probe visible "$ICON_LIST"
check "Return on a sub-menu then Escape ran no command (program running)" nimbrel_running
check_eq "Return on a sub-menu then Escape ran no command (no window)" 0 "$(visible_windows)"
check "Return on a sub-menu then Escape ran no command (no dialog)" not probe wait "#32770" - 100

# ---- Desktop options ----
choose down down right down
poll_until 5 "\"Start button visible\" hides the start button" not probe visible "$START_BUTTON"
choose down down right down
poll_until 5 "\"Start button visible\" again shows it" probe visible "$START_BUTTON"

choose down down right
poll_until 5 "\"Show desktop\" hides the icons" not probe visible "$ICON_LIST"
check "the desktop view is hidden" not probe visible "$DESKTOP_VIEW"
choose down down right
poll_until 5 "\"Show desktop\" again shows the icons" probe visible "$ICON_LIST"

# ---- Text color ----
open_menu
probe keys down right return >/dev/null
DIALOG=$(probe wait "#32770" "Color" 5000) || fail "\"Text color\" opened no colour dialog"
e2e_say "ok - \"Text color\" opens the colour dialog"
read -r DL DT DR DB < <(probe rect "$DIALOG")
# A person clicks a basic colour (second row, first column), then OK.
CELL_X=$((DL + 25)) CELL_Y=$((DT + 80))
rgb=$(pixel "$CELL_X" "$CELL_Y" "$(screenshot colour_dialog)")
[[ $rgb =~ ^#([0-9A-F]{2})([0-9A-F]{2})([0-9A-F]{2})$ ]] || fail "no colour under the cell ($rgb)"
CHOSEN="0x00${BASH_REMATCH[3]}${BASH_REMATCH[2]}${BASH_REMATCH[1]}"
[[ $CHOSEN != 0x00000000 ]] || fail "the cell is black, the dialog's start colour"
xdotool mousemove "$CELL_X" "$CELL_Y" click 1
sleep 0.3
probe button "$DIALOG" OK >/dev/null
poll_until 5 "the colour dialog closes" probe gone "#32770" "Color" 100
# Not a pipe into grep -q: with pipefail, grep leaving early can fail the writer.
text_colour() { grep -qx "textcolor=$1" <<<"$(probe listview "$ICON_LIST")"; }
poll_until 5 "the chosen colour ($rgb) reaches the icon list" text_colour "$CHOSEN"
check_eq "the labels stay transparent" "textbkcolor=0xFFFFFFFF" \
  "$(probe listview "$ICON_LIST" | grep textbkcolor=)"

# ---- Enabled and Show arrows change the registry ----
check "no Run entry before \"Enabled\"" not reg_query "$RUN_KEY" "Nimbrel!"
choose up up up right
poll_until 5 "\"Enabled\" writes the Run entry" reg_query "$RUN_KEY" "Nimbrel!"
WIN_EXE="Z:${EXE//\//\\}"   # the exe as Wine's Z: drive names it
check_eq "the Run entry holds the quoted exe path" "\"$WIN_EXE\"" "$(reg_query "$RUN_KEY" "Nimbrel!")"
choose up up up right
poll_until 5 "\"Enabled\" again removes it" not reg_query "$RUN_KEY" "Nimbrel!"

# Wine's own value is there, so the mark starts ticked: the first click hides.
check "IsShortcut is there to begin with" reg_query 'HKCR\lnkfile' IsShortcut
choose down right down down down
poll_until 5 "\"Show arrows\" removes IsShortcut" not reg_query 'HKCR\lnkfile' IsShortcut
choose down right down down down
poll_until 5 "\"Show arrows\" again writes IsShortcut, empty" prints "" reg_query 'HKCR\lnkfile' IsShortcut
choose down right down down down
poll_until 5 "\"Show arrows\" a third time removes it" not reg_query 'HKCR\lnkfile' IsShortcut

e2e_pass
