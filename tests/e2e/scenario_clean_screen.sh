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

e2e_pass
