#!/bin/bash
# A settings key that refuses writes: the save at "Close" fails with the
# general error box, and after OK the retry at destruction fails with a
# second one. Each box stays until a button is pressed; then the program
# ends with the shell whole and the stored values as they were.
source "$(dirname "$0")/lib.sh"
e2e_begin close_errors
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
source "$E2E_DIR/settings_lib.sh"

start_with_settings_refused
choose_close

probe msgbox 10000 >"$E2E_RUN/box1.txt" || fail "no error box at close"
BOX1=$(box_hwnd "$E2E_RUN/box1.txt")
check_eq "the box is titled with the application title" "caption=$NIMBREL_TITLE" \
  "$(grep '^caption=' "$E2E_RUN/box1.txt")"
check_eq "the box names the key, with a full stop" "text=Failed to create key Nimbrel! 2000." \
  "$(grep '^text=' "$E2E_RUN/box1.txt")"
check "the start button was shown again before the save" probe visible "$START_BUTTON"
sleep 1
check "a second later the close's box is still open" probe visible "$BOX1"
check "and the program still runs" nimbrel_running
probe button "$BOX1" OK >/dev/null || fail "the first box has no OK button"

poll_until 10 "after OK the destruction's retry shows a second box" other_box "$BOX1"
BOX2=$(box_hwnd "$E2E_RUN/box2.txt")
check_eq "the second box says the same" "text=Failed to create key Nimbrel! 2000." \
  "$(grep '^text=' "$E2E_RUN/box2.txt")"
sleep 1
check "a second later the destruction's box is still open" probe visible "$BOX2"
check "and the program still runs" nimbrel_running
probe button "$BOX2" OK >/dev/null || fail "the second box has no OK button"
poll_until 10 "after OK the program ends" nimbrel_ended
check "the start button stays shown" probe visible "$START_BUTTON"
reg_values "$SETTINGS_SECTION" >"$E2E_RUN/after.tsv"
check "the refused section is unchanged" cmp -s "$E2E_RUN/before.tsv" "$E2E_RUN/after.tsv"

e2e_pass
