#!/bin/bash
# Windows asks the program whether the session may end (WM_QUERYENDSESSION),
# then cancels it (WM_ENDSESSION with wParam 0), as when another program
# refuses a log off: the query shows the hidden elements again and stores the
# settings; after the cancel they are hidden again, the program runs on, and
# nothing more is written.
source "$(dirname "$0")/lib.sh"
e2e_begin logoff_cancelled
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'

# "name<TAB>type<TAB>data" for each value of a key; fails when it is missing.
reg_values() {
  local out
  out=$(wine_tool reg query "$1" 2>/dev/null </dev/null) || return 1
  out=${out//$'\r'/}
  printf '%s\n' "$out" | sed -nE 's/^    (.+)    (REG_[A-Z_]+)    ?(.*)$/\1\t\2\t\3/p'
}

nimbrel_start
choose down down right down # "Start button visible"
poll_until 5 "the menu hides the start button" not probe visible "$START_BUTTON"
nimbrel_cmd --hide clock
check_eq "--hide clock exits 0" 0 "$CMD_RC"
poll_until 5 "the command line hides the clock" not probe visible "$CLOCK"
check "nothing is stored yet" not reg_values "$SECTION"

FORM=$(probe find "TForm=$TITLE") || fail "the program's main form window is not found"
check_eq "the query allows the end of the session" 1 "$(probe send "$FORM" 0x11 0 0)"
check "the query shows the start button again" probe visible "$START_BUTTON"
check "and the clock" probe visible "$CLOCK"
reg_values "$SECTION" >"$E2E_RUN/query.tsv" || fail "the query stored nothing"
declare -A data
while IFS=$'\t' read -r n t d; do data[$n]=$d; done <"$E2E_RUN/query.tsv"
check_eq "the query stored 30 values" 30 "${#data[@]}"
check_eq "the start button stored as hidden" False "${data[Startbuttonvisible1_Checked]-missing}"
check_eq "the clock stored as hidden" False "${data[TrayClockVisible1_Checked]-missing}"
nimbrel_cmd --hide start
check_eq "a command between the query and the end exits 1" 1 "$CMD_RC"
check_eq "it says the program is closing" "Nimbrel! 2000 is closing" "$CMD_ERR"
check "the start button stays in sight until the end" probe visible "$START_BUTTON"

check "the cancel is taken" probe send "$FORM" 0x16 0 0
poll_until 5 "after the cancel the start button is hidden again" not probe visible "$START_BUTTON"
poll_until 5 "and the clock" not probe visible "$CLOCK"
check "the program runs on" nimbrel_running
check "its icon is in the tray" icon_shown
nimbrel_cmd --status
check_eq "--status answers (exit 0)" 0 "$CMD_RC"
check "--status prints start=hidden" grep -qx 'start=hidden' <<<"$CMD_OUT"
check "--status prints clock=hidden" grep -qx 'clock=hidden' <<<"$CMD_OUT"
reg_values "$SECTION" >"$E2E_RUN/cancel.tsv" || fail "the settings are gone"
check "the cancel wrote nothing more" cmp -s "$E2E_RUN/query.tsv" "$E2E_RUN/cancel.tsv"

nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program ends" not nimbrel_running
check "the start button is in sight" probe visible "$START_BUTTON"
check "the clock is in sight" probe visible "$CLOCK"

e2e_pass
