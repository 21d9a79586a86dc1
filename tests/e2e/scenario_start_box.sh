#!/bin/bash
# A box of the start ("Invalid data type for 'Flags'.") waits for OK: a
# command meanwhile is answered at once that the program is starting (exit
# 1, nothing carried out, no second copy), not after a wait with "did not
# answer". Once OK is pressed the program runs and takes the same command.
source "$(dirname "$0")/lib.sh"
e2e_begin start_box
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
source "$E2E_DIR/settings_lib.sh"

wine_tool reg add "$SETTINGS_SECTION" /v Flags /t REG_DWORD /d 3 /f >/dev/null 2>&1
nimbrel_start
probe msgbox 20000 >"$E2E_RUN/box.txt" || fail "no error box at start"
BOX=$(box_hwnd "$E2E_RUN/box.txt")
check_eq "the box is the start's" "text=Invalid data type for 'Flags'." \
  "$(grep '^text=' "$E2E_RUN/box.txt")"

for args in "--hide clock" "--status"; do
  # shellcheck disable=SC2086 # two words
  nimbrel_cmd $args
  check_eq "$args while the box waits exits 1" 1 "$CMD_RC"
  check_eq "$args: it says the program is starting" "Nimbrel! 2000 is starting" "$CMD_ERR"
  check_eq "$args: nothing on standard output" "" "$CMD_OUT"
done
check "the clock stays in sight" probe visible "$CLOCK"
check "the box still waits" probe visible "$BOX"
check "the program still runs" nimbrel_running
check "no second copy: at most one NIM_ADD" test "$(shell_nim_adds)" -le 1

probe button "$BOX" OK >/dev/null || fail "the box has no OK button"
poll_until 5 "the box closes" not probe msgbox 100
poll_until 20 "the icon is in the tray" icon_shown
nimbrel_cmd --hide clock
check_eq "after OK --hide clock exits 0" 0 "$CMD_RC"
poll_until 5 "the clock is hidden" not probe visible "$CLOCK"
check_eq "one program, one NIM_ADD" 1 "$(shell_nim_adds)"
nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program ends" nimbrel_ended
check "the clock is in sight" probe visible "$CLOCK"

e2e_pass
