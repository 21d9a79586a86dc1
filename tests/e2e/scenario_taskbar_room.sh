#!/bin/bash
# The hidden taskbar's room: `--hide taskbar` switches the shell's auto-hide
# on, and every way the run ends gives the state back as it was, an auto-hide
# the user had chosen included, and a restart or a cancelled log off hides
# it again with its room. Under Wine the work area follows the visible
# taskbar window whatever a program does, so the shell's state, read by
# another process (ABM_GETSTATE, which the classic shell answers), is what
# shows it.
source "$(dirname "$0")/lib.sh"
e2e_begin taskbar_room
source "$E2E_DIR/app_lib.sh"
RECORD=  # this session's, named once it exists
TASKBAR=$(probe find "Shell_TrayWnd") || fail "the classic shell has no taskbar"

state_sets() { grep -c '^appbar ABM_SETSTATE' "$SHELL_LOG" || true; }

# ---- the classic shell takes the appbar messages ----
check_eq "the shell's state is on top, not auto-hide" 2 "$(appbar_state)"
check "the classic shell answered ABM_GETSTATE, not Wine's explorer" \
  grep -q '^appbar ABM_GETSTATE state=2' "$SHELL_LOG"

# ---- a run that never hides the taskbar never touches the state ----
nimbrel_start
nimbrel_cmd --hide start
check_eq "--hide start exits 0" 0 "$CMD_RC"
nimbrel_cmd --show start
check_eq "no ABM_SETSTATE reached the shell" 0 "$(state_sets)"

# ---- hidden, shown ----
nimbrel_cmd --hide taskbar
check_eq "--hide taskbar exits 0" 0 "$CMD_RC"
check "the taskbar is hidden" not probe visible "$TASKBAR"
check_eq "its room is given: the shell's auto-hide is on" 3 "$(appbar_state)"
RECORD=$(hidden_records)
check_eq "the record carries the state to put back" 0x2 "$(reg_query "$RECORD" 'taskbar state')"
nimbrel_cmd --show taskbar
check "--show taskbar shows it" probe visible "$TASKBAR"
check_eq "--show taskbar gives the state back" 2 "$(appbar_state)"

# ---- the main monitor's taskbar, here the only one ----
nimbrel_cmd --hide maintaskbar
check "--hide maintaskbar hides the only taskbar" not probe visible "$TASKBAR"
check_eq "every taskbar hidden: the room is given" 3 "$(appbar_state)"
nimbrel_cmd --show maintaskbar
check_eq "--show maintaskbar gives the state back" 2 "$(appbar_state)"
nimbrel_cmd --hide othertaskbars
check_eq "--hide othertaskbars is refused: none to hide" 1 "$CMD_RC"
check "the taskbar stays" probe visible "$TASKBAR"
check_eq "with its strip" 2 "$(appbar_state)"

# ---- an auto-hide the user had chosen stays theirs ----
probe appbar set 3 >/dev/null
nimbrel_cmd --hide taskbar
check_eq "hidden over the user's auto-hide, it stays on" 3 "$(appbar_state)"
nimbrel_cmd --show taskbar
check_eq "shown again, the user's auto-hide is still on" 3 "$(appbar_state)"
probe appbar set 2 >/dev/null

# ---- a shell restart while hidden ----
nimbrel_cmd --hide taskbar
shell_restart
TASKBAR=$(probe find "Shell_TrayWnd")
poll_until 10 "the restarted shell's taskbar is hidden again" not probe visible "$TASKBAR"
check_eq "with its room" 3 "$(appbar_state)"

# ---- a log off that another program cancels ----
FORM=$(probe find "TForm=$TITLE") || fail "the program's main form window is not found"
check_eq "the query allows the end of the session" 1 "$(probe send "$FORM" 0x11 0 0)"
check "the query shows the taskbar" probe visible "$TASKBAR"
check_eq "and gives the state back" 2 "$(appbar_state)"
check "the cancel is taken" probe send "$FORM" 0x16 0 0
poll_until 5 "after the cancel the taskbar is hidden again" not probe visible "$TASKBAR"
check_eq "with its room" 3 "$(appbar_state)"

# ---- Close ----
choose up up
poll_until 10 "\"Close\" ends the program" not nimbrel_running
check "Close shows the taskbar" probe visible "$TASKBAR"
check_eq "Close gives the state back" 2 "$(appbar_state)"

# ---- a killed run, and the next start ----
nimbrel_start
nimbrel_cmd --hide taskbar
check_eq "a new run gives the room again" 3 "$(appbar_state)"
nimbrel_kill
check "killed, the taskbar stays hidden" not probe visible "$TASKBAR"
check_eq "killed, the auto-hide stays on" 3 "$(appbar_state)"
nimbrel_launch
poll_until 20 "the next start gives the state back" prints 2 appbar_state
poll_until 10 "and shows the taskbar" probe visible "$TASKBAR"
nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program ends" not nimbrel_running
check_eq "the state stays as the user had it" 2 "$(appbar_state)"

e2e_pass
