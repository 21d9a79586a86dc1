#!/bin/bash
# Windows ending the logon while the program runs: its close query runs, so
# the settings are found written once the session is over. The log off ends
# the whole Wine session, so it is this scenario's last step.
source "$(dirname "$0")/lib.sh"
e2e_begin settings_logoff
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
source "$E2E_DIR/settings_lib.sh"
LOGOFF_EXE=$DRIVERS_DIR/logoff.exe
[[ -f $LOGOFF_EXE ]] || fail "not built: $LOGOFF_EXE"

nimbrel_start
poll_until 20 "the icon appears in the tray" icon_shown
choose_start_button
poll_until 5 "\"Start button visible\" hides the start button" not probe visible "$START_BUTTON"
check "nothing is stored before the session ends" not wine_tool reg query "$SETTINGS_SECTION"

# ---- last step: the log off ----
wine "$LOGOFF_EXE" >"$E2E_RUN/logoff.log" 2>&1 </dev/null || true
poll_until 30 "the program ends with the session" nimbrel_ended
fixture_ended() { ! kill -0 "$E2E_FIXTURE_PID" 2>/dev/null; }
poll_until 30 "the session's other programs end too (the classic shell)" fixture_ended
# The harness keeps its Wine server alive across programs; stopping it
# writes the registry out, and the next reg starts a fresh one from disk.
wineserver -k >/dev/null 2>&1 || true
timeout 30 wineserver -w || fail "the Wine server did not stop"
E2E_SESSION_UP=0
e2e_say "ok - the Wine session has ended"

reg_values "$SETTINGS_SECTION" >"$E2E_RUN/values.tsv" || fail "nothing was written at the log off"
declare -A data
while IFS=$'\t' read -r n t d; do data[$n]=$d; done <"$E2E_RUN/values.tsv"
check_eq "30 values were written" 30 "${#data[@]}"
check_eq "the hidden start button is stored as hidden" False "${data[Startbuttonvisible1_Checked]-missing}"
check_eq "the close query wrote them (\"Visible\" 0)" 0 "${data[Visible]-missing}"
wineserver -k >/dev/null 2>&1 || true

e2e_pass
