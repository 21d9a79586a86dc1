#!/bin/bash
# --close while the close's error box will wait for OK: the settings key
# refuses writes, so the close's save fails and its box waits; the asker is
# answered first (the close is taken, exit 0, nothing on standard error) and
# does not wait for OK. A second --close meanwhile hears that the program is
# closing. After OK on both boxes the program ends with the shell whole.
source "$(dirname "$0")/lib.sh"
e2e_begin close_answered
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
source "$E2E_DIR/settings_lib.sh"

start_with_settings_refused
nimbrel_cmd --status --close
check_eq "--status --close exits 0 though the close's box waits" 0 "$CMD_RC"
check_eq "nothing on standard error" "" "$CMD_ERR"
check "the status came back before the close" grep -qx 'start=hidden' <<<"$CMD_OUT"
probe msgbox 10000 >"$E2E_RUN/box1.txt" || fail "no error box at close"
BOX1=$(box_hwnd "$E2E_RUN/box1.txt")
check "the box is the close's failed save" grep -q '^text=Failed to ' "$E2E_RUN/box1.txt"
check "the box still waits for OK" probe visible "$BOX1"
check "the program still runs" nimbrel_running
check "the start button was shown again" probe visible "$START_BUTTON"

nimbrel_cmd --close
check_eq "a second --close meanwhile exits 1" 1 "$CMD_RC"
check_eq "it says the program is closing" "Nimbrel! 2000 is closing" "$CMD_ERR"

probe button "$BOX1" OK >/dev/null || fail "the first box has no OK button"
poll_until 10 "after OK the destruction's retry shows a second box" other_box "$BOX1"
BOX2=$(box_hwnd "$E2E_RUN/box2.txt")
probe button "$BOX2" OK >/dev/null || fail "the second box has no OK button"
poll_until 10 "after OK the program ends" nimbrel_ended
check "the start button is in sight" probe visible "$START_BUTTON"
reg_values "$SETTINGS_SECTION" >"$E2E_RUN/after.tsv"
check "the refused section is unchanged" cmp -s "$E2E_RUN/before.tsv" "$E2E_RUN/after.tsv"

e2e_pass
