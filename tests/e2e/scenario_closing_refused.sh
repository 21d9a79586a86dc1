#!/bin/bash
# A command that comes while the program is closing is refused: the settings
# key refuses writes, so the close's error box waits; meanwhile a later start
# with --hide clock is told at once that the program is closing (exit 1) and
# the clock stays in sight. After OK the program ends with the shell whole.
source "$(dirname "$0")/lib.sh"
e2e_begin closing_refused
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
source "$E2E_DIR/settings_lib.sh"

start_with_settings_refused
check "the clock is in sight" probe visible "$CLOCK"
choose_close

probe msgbox 10000 >"$E2E_RUN/box1.txt" || fail "no error box at close"
BOX1=$(box_hwnd "$E2E_RUN/box1.txt")
check "the start button was shown again before the save" probe visible "$START_BUTTON"

# ---- while the close's box waits ----
nimbrel_cmd --hide clock
check_eq "--hide clock during the close exits 1" 1 "$CMD_RC"
check_eq "it says the program is closing, on standard error" "Nimbrel! 2000 is closing" "$CMD_ERR"
check_eq "and prints nothing on standard output" "" "$CMD_OUT"
check "the clock stays in sight" probe visible "$CLOCK"
nimbrel_cmd --status
check_eq "--status during the close exits 1 too" 1 "$CMD_RC"
check_eq "--status says it is closing" "Nimbrel! 2000 is closing" "$CMD_ERR"
check "the close's box is still open" probe visible "$BOX1"
check "and the program still runs" nimbrel_running
check_eq "no second instance: one NIM_ADD" 1 "$(shell_nim_adds)"
probe button "$BOX1" OK >/dev/null || fail "the first box has no OK button"

# The retry at destruction fails too and shows its own box.
poll_until 10 "after OK the destruction's retry shows a second box" other_box "$BOX1"
BOX2=$(box_hwnd "$E2E_RUN/box2.txt")
nimbrel_cmd --hide clock
check_eq "--hide clock during the second box exits 1" 1 "$CMD_RC"
check_eq "it says the program is closing" "Nimbrel! 2000 is closing" "$CMD_ERR"
check "the clock stays in sight" probe visible "$CLOCK"
probe button "$BOX2" OK >/dev/null || fail "the second box has no OK button"
poll_until 10 "after OK the program ends" nimbrel_ended
check "the start button is in sight" probe visible "$START_BUTTON"
check "the clock is in sight" probe visible "$CLOCK"
reg_values "$SETTINGS_SECTION" >"$E2E_RUN/after.tsv"
check "the refused section is unchanged" cmp -s "$E2E_RUN/before.tsv" "$E2E_RUN/after.tsv"

e2e_pass
