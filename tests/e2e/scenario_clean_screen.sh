#!/bin/bash
# A clean screen by itself, with the real program on the classic shell and
# X's own input (xdotool), which Wine's GetLastInputInfo follows: after the
# time of --idle-hide without input the named parts go out of sight, the
# first move or key brings them back at once, and what the user hid stays
# hidden; check marks, stored flags and --status's element lines stay the
# user's. Killed while parts are idle-hidden, the next start shows them;
# --close shows them and stores the user's choice. A double click on an
# empty spot of the desktop hides the icons and a second one shows them; one
# on an icon hides nothing.
source "$(dirname "$0")/lib.sh"
e2e_begin clean_screen
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'
CLEAN='HKCU\Software\Quillaro\Nimbrel! 2000\Clean screen'

icons_shown() { probe visible "$DESKTOP_VIEW" >/dev/null; }
icons_hidden() { ! icons_shown; }
icons_and_clock_hidden() { icons_hidden && ! probe visible "$CLOCK" >/dev/null; }
# status_has <line>...: --status (run before, in CMD_OUT) prints each line.
status_has() {
  local line
  for line in "$@"; do grep -qxF "$line" <<<"$CMD_OUT" || return 1; done
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The user's input through X, and when it was.
user_moves() {
  xdotool mousemove "$1" "$2"
  INPUT_AT=$(now_ms)
}
# stays_until <ms since the last input> <what> <cmd...>: the command holds
# every time it is asked until then.
stays_until() {
  local until=$(($1 + INPUT_AT)) what=$2
  shift 2
  E2E_LAST=$what
  while (($(now_ms) < until)); do
    ("$@") >/dev/null 2>&1 || fail "$what (not so $(($(now_ms) - INPUT_AT)) ms after the input)"
    sleep 0.1
  done
  e2e_say "ok - $what"
}
# within_ms <ms> <what> <cmd...>: the command holds within that time of the
# input just made.
within_ms() {
  local until=$(($1 + INPUT_AT)) what=$2
  shift 2
  E2E_LAST=$what
  until ("$@") >/dev/null 2>&1; do
    (($(now_ms) < until)) || fail "$what (not within $1 ms)"
    sleep 0.02
  done
  e2e_say "ok - $what ($(($(now_ms) - INPUT_AT)) ms)"
}

nimbrel_start
check "no Clean screen subkey before an option is set" not reg_query "$CLEAN" IdleHide

# ---- away for 5 s: the icons go, a move brings them back ----
user_moves 500 400
nimbrel_cmd --idle-hide icons=5
check_eq "--idle-hide icons=5 exits 0" 0 "$CMD_RC"
check_eq "the rule is stored in its subkey" "icons=5" "$(reg_query "$CLEAN" IdleHide)"
stays_until 3000 "with no input the icons are in sight after 3 s" icons_shown
within_ms 8000 "and hidden by 8 s" icons_hidden
nimbrel_cmd --status
check "--status: idle-hidden=icons, icons=shown (the user's choice), the rule" \
  status_has idle-hidden=icons icons=shown idle-hide=icons=5 desktop-double-click=off
user_moves 520 420
within_ms 500 "a move of the mouse brings them back" icons_shown
nimbrel_cmd --status
check "--status: idle-hidden=none" status_has idle-hidden=none

# ---- a key after the next idle period ----
within_ms 8000 "away again, they go again" icons_hidden
xdotool key shift
INPUT_AT=$(now_ms)
within_ms 500 "a key press brings them back" icons_shown

# ---- a part the user hid stays so; the user's choice is what is stored ----
nimbrel_cmd --hide clock
check_eq "--hide clock exits 0" 0 "$CMD_RC"
user_moves 500 400
nimbrel_cmd --idle-hide icons,clock=5
check_eq "--idle-hide icons,clock=5 replaces the rule" 0 "$CMD_RC"
within_ms 8000 "away, the icons go" icons_hidden
nimbrel_cmd --status
check "--status: only the icons are idle-hidden; the clock is the user's hidden" \
  status_has idle-hidden=icons clock=hidden icons=shown idle-hide=icons,clock=5
user_moves 510 400
within_ms 500 "back, the icons come" icons_shown
check "the clock the user hid stays hidden" not probe visible "$CLOCK"
nimbrel_cmd --show clock
check_eq "--show clock exits 0" 0 "$CMD_RC"
check "the clock is shown" probe visible "$CLOCK"

# ---- killed while the icons are idle-hidden: the next start shows them ----
within_ms 8000 "away, the icons and the clock go" icons_and_clock_hidden
nimbrel_kill
check "the killed run left the icons hidden" icons_hidden
check_eq "the rule was kept" "icons,clock=5" "$(reg_query "$CLEAN" IdleHide)"
# A longer rule for the next start, so that its own count cannot hide the
# icons again before they are seen (a slow start on a loaded machine).
wine_tool reg add "$CLEAN" /v IdleHide /d icons,clock=60 /f >/dev/null 2>&1 </dev/null ||
  fail "reg add IdleHide"
nimbrel_start
poll_until 10 "the next start shows the icons" icons_shown
check "and the clock" probe visible "$CLOCK"
nimbrel_cmd --status
check "--status: the stored rule, nothing idle-hidden" status_has idle-hide=icons,clock=60 \
  idle-hidden=none
user_moves 500 410
nimbrel_cmd --idle-hide icons,clock=5
check_eq "--idle-hide icons,clock=5 again exits 0" 0 "$CMD_RC"

# ---- closed while idle-hidden: shown, and the user's choice stored ----
within_ms 8000 "away, the icons go again" icons_hidden
nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program ends" not nimbrel_running
check "--close showed the icons" icons_shown
check "and the clock" probe visible "$CLOCK"
check_eq "the stored flag is the user's choice" True "$(reg_query "$SECTION" Showdesktop1_Checked)"
check_eq "the settings key holds its 30 values" 30 "$(wine_tool reg query "$SECTION" </dev/null |
  grep -c ' REG_')"

# ---- off: nothing hides any more ----
user_moves 500 400
nimbrel_start
nimbrel_cmd --idle-hide off
check_eq "--idle-hide off exits 0" 0 "$CMD_RC"
check_eq "off is stored" off "$(reg_query "$CLEAN" IdleHide)"
stays_until 7000 "with the rule off the icons stay" icons_shown

# ---- bad input: exit 2 naming the word, nothing changed ----
for bad in "--idle-hide icons=2:2" "--idle-hide icons=5x:5x" "--idle-hide fly=60:fly" \
  "--desktop-double-click maybe:maybe"; do
  args=${bad%:*} word=${bad##*:}
  # shellcheck disable=SC2086 # the option and its value
  nimbrel_cmd $args
  check_eq "$args exits 2" 2 "$CMD_RC"
  check "$args names \"$word\"" contains "\"$word\"" "$CMD_ERR"
done
check_eq "the stored rule is unchanged" off "$(reg_query "$CLEAN" IdleHide)"
check "no double click stored" not reg_query "$CLEAN" DesktopDoubleClick

# ---- the double click on the desktop ----
LIST_ITEM=$(probe lvitems "$ICON_LIST" | sed -n 's/^item=1 x=\([0-9]*\) y=\([0-9]*\) .*/\1 \2/p')
read -r ITEM_X ITEM_Y <<<"$LIST_ITEM"
[[ -n $ITEM_Y ]] || fail "the desktop has a second icon"
nimbrel_cmd --desktop-double-click on
check_eq "--desktop-double-click on exits 0" 0 "$CMD_RC"
check_eq "on is stored" on "$(reg_query "$CLEAN" DesktopDoubleClick)"
xdotool mousemove 700 400 click --repeat 2 --delay 80 1
poll_until 5 "a double click on an empty spot hides the icons" icons_hidden
nimbrel_cmd --status
check "--status: icons=hidden, as Show desktop leaves it; desktop-double-click=on" \
  status_has icons=hidden desktop-double-click=on idle-hidden=none
xdotool mousemove 700 400 click --repeat 2 --delay 80 1
poll_until 5 "a second one shows them" icons_shown

# Two single clicks further apart than the double-click time, a drag, and a
# double click on an icon: none hides anything, so the double click on an
# empty spot after them hides the icons (had one of them hidden them, it
# would show them).
xdotool mousemove 650 300 click 1
sleep 0.7  # the input itself: two clicks that are no double click
xdotool click 1
xdotool mousemove 600 350 mousedown 1 mousemove 800 500 mouseup 1
xdotool mousemove $((ITEM_X + 16)) $((ITEM_Y + 16)) click --repeat 2 --delay 80 1
check "the icons are shown after the single clicks, the drag and the icon's double click" icons_shown
xdotool mousemove 700 400 click --repeat 2 --delay 80 1
poll_until 5 "and a double click on an empty spot then hides them" icons_hidden
xdotool mousemove 700 400 click --repeat 2 --delay 80 1
poll_until 5 "a second one shows them" icons_shown
nimbrel_cmd --desktop-double-click off
check_eq "--desktop-double-click off exits 0" 0 "$CMD_RC"
xdotool mousemove 700 400 click --repeat 2 --delay 80 1
INPUT_AT=$(now_ms)
stays_until 1500 "off, a double click hides nothing" icons_shown
nimbrel_cmd --close
poll_until 10 "the program ends" not nimbrel_running

e2e_pass
