#!/bin/bash
# A stored value of the wrong type: the load at start stops with the general
# error box, the shell gets none of the stored settings, and the program
# writes nothing at exit.
source "$(dirname "$0")/lib.sh"
e2e_begin settings_error
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
source "$E2E_DIR/settings_lib.sh"

wine_tool reg add "$SETTINGS_SECTION" /v Startbuttonvisible1_Checked /d False /f >/dev/null 2>&1
wine_tool reg add "$SETTINGS_SECTION" /v Visible /d 7 /f >/dev/null 2>&1
wine_tool reg add "$SETTINGS_SECTION" /v Flags /t REG_DWORD /d 3 /f >/dev/null 2>&1
reg_values "$SETTINGS_SECTION" >"$E2E_RUN/before.tsv" || fail "the values were not planted"
check_eq "three values planted" 3 "$(wc -l <"$E2E_RUN/before.tsv")"

nimbrel_start
probe msgbox 20000 >"$E2E_RUN/msgbox.txt" || fail "no error box at start"
BOX=$(sed -n 's/^hwnd=//p' "$E2E_RUN/msgbox.txt")
check_eq "the error box is titled with the application title" "caption=$NIMBREL_TITLE" \
  "$(grep '^caption=' "$E2E_RUN/msgbox.txt")"
check_eq "the error box names the value" "text=Invalid data type for 'Flags'." \
  "$(grep '^text=' "$E2E_RUN/msgbox.txt")"
screenshot error_box >/dev/null
probe button "$BOX" OK >/dev/null || fail "the error box has no OK button"
poll_until 5 "the error box closes" not probe msgbox 100
poll_until 20 "the program goes on: its icon appears in the tray" icon_shown
check "the stored hidden start button was not applied" probe visible "$START_BUTTON"
check "the program still runs" nimbrel_running

choose_close
poll_until 10 "\"Close\" ends the program" nimbrel_ended
reg_values "$SETTINGS_SECTION" >"$E2E_RUN/after.tsv"
check "nothing was written at exit" cmp -s "$E2E_RUN/before.tsv" "$E2E_RUN/after.tsv"

e2e_pass
