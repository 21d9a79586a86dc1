#!/bin/bash
# A question to end the session (WM_QUERYENDSESSION, which any program may
# send) that no WM_ENDSESSION follows: the query shows the hidden parts again
# and commands are refused as while closing; once the end is overdue (10 s)
# the program runs on as after a cancelled log off: the parts hidden again as
# their check marks say, commands taken, the menu opens, Close works.
source "$(dirname "$0")/lib.sh"
e2e_begin logoff_unfollowed
source "$E2E_DIR/app_lib.sh"

# Answers: a command taken exits 0.
takes_commands() {
  nimbrel_cmd --status
  [[ $CMD_RC == 0 ]]
}

nimbrel_start
nimbrel_cmd --hide start
check_eq "--hide start exits 0" 0 "$CMD_RC"
poll_until 5 "the start button is hidden" not probe visible "$START_BUTTON"

FORM=$(probe find "TForm=$TITLE") || fail "the program's main form window is not found"
check_eq "the query allows the end of the session" 1 "$(probe send "$FORM" 0x11 0 0)"
check "the query shows the start button again" probe visible "$START_BUTTON"
nimbrel_cmd --hide clock
check_eq "a command right after the query exits 1" 1 "$CMD_RC"
check_eq "it says the program is closing" "Nimbrel! 2000 is closing" "$CMD_ERR"

# No WM_ENDSESSION comes.
poll_until 20 "once the end is overdue, commands are taken again" takes_commands
check "the start button is hidden again, as its mark says" not probe visible "$START_BUTTON"
nimbrel_cmd --status
check "--status says start=hidden" grep -qx 'start=hidden' <<<"$CMD_OUT"
nimbrel_cmd --hide clock
check_eq "--hide clock exits 0" 0 "$CMD_RC"
poll_until 5 "the clock is hidden" not probe visible "$CLOCK"
open_menu
probe keys escape >/dev/null
poll_until 5 "the menu opens and closes" menu_closed
choose up up # "Close"
poll_until 10 "\"Close\" ends the program" not nimbrel_running
check "the start button is in sight" probe visible "$START_BUTTON"
check "the clock is in sight" probe visible "$CLOCK"

e2e_pass
