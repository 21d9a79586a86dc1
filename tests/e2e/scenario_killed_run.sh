#!/bin/bash
# A run ended from outside (taskkill /f, as "End task", a debugger or an
# installer end it): what it hid stays hidden until the next start, which
# shows it again before anything else, from the volatile record the killed
# run kept; what another tool hid is not forced into sight, and --show
# shows it when asked by name. The record ends with the session.
source "$(dirname "$0")/lib.sh"
e2e_begin killed_run
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'
# One record per session of the user, named by the session's id.
RECORD=

# The values the record holds, one name a line.
recorded() {
  wine_tool reg query "$RECORD" </dev/null 2>/dev/null | tr -d '\r' |
    awk '$2 ~ /^REG_/ { print $1 }' | sort | paste -sd, -
}
# The record's key as its parent lists it (a key with nothing in it prints
# nothing of its own).
record_listed() { [[ -n $(hidden_records) ]]; }

# ---- a run hides the clock and is killed ----
nimbrel_start
nimbrel_cmd --hide clock
check_eq "--hide clock exits 0" 0 "$CMD_RC"
RECORD=$(hidden_records)
check_eq "one record, named by the session" 1 "$(printf '%s\n' "$RECORD" | grep -c .)"
check "the record is named by its session" \
  grep -qE '^HKCU.Software.Quillaro.Nimbrel! 2000 hidden now \(session [0-9]+\)$' <<<"$RECORD"
check "the clock is hidden" not probe visible "$CLOCK"
check_eq "the record lists the clock, and only it" clock "$(recorded)"
check_eq "the record's value says hidden" hidden "$(reg_query "$RECORD" clock)"
check "the settings' parent key lists the record" record_listed
nimbrel_kill
check "the clock stays hidden after the kill" not probe visible "$CLOCK"
check "the killed run stored no setting" not reg_query "$SECTION" TrayClockVisible1_Checked

# ---- the next start shows it first ----
nimbrel_launch
poll_until 20 "the next start shows the clock the killed run hid" probe visible "$CLOCK"
poll_until 20 "the next start adds its icon" prints 2 shell_nim_adds
check "the record is gone" not record_listed
check_eq "nothing is recorded" "" "$(recorded)"
nimbrel_cmd --status
check_eq "--status exits 0" 0 "$CMD_RC"
check "--status prints clock=shown" grep -qx 'clock=shown' <<<"$CMD_OUT"

# ---- what another tool hid is left hidden ----
probe show "$START_BUTTON" hide >/dev/null
check "another tool hid the start button" not probe visible "$START_BUTTON"
nimbrel_kill
nimbrel_launch
poll_until 20 "a third start adds its icon" prints 3 shell_nim_adds
# Answered only once its settings are applied and the shell told.
nimbrel_cmd --status
check_eq "--status exits 0 once the program is up" 0 "$CMD_RC"
check "--status prints start=shown" grep -qx 'start=shown' <<<"$CMD_OUT"
check "the start button another tool hid is not forced into sight" not probe visible "$START_BUTTON"
check "the clock is still shown" probe visible "$CLOCK"
nimbrel_cmd --show start
check_eq "--show start exits 0" 0 "$CMD_RC"
poll_until 5 "--show start shows the start button its flag called shown" probe visible "$START_BUTTON"
check "showing records nothing" not record_listed

nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program ends" not nimbrel_running
check "the start button stays shown" probe visible "$START_BUTTON"
check "no record is left" not record_listed

# ---- the record ends with the logon session ----
nimbrel_start
nimbrel_cmd --hide clock
check_eq "a fourth run records the clock it hides" clock "$(recorded)"
# The whole session goes, the program with it, as at a log off that nothing
# was told of.
e2e_session_stop
e2e_session_start
check "the record did not outlive the session" not record_listed
check_eq "the stored settings did" True "$(reg_query "$SECTION" Startbuttonvisible1_Checked)"

e2e_pass
