#!/bin/bash
# The program failing abnormally: a thread of the running Nimbrel.exe faults.
# Its own handler shows the start button, clock and taskbar it had hidden
# again, gives the taskbar's auto-hide state back, and removes its tray icon
# before the process ends (no debugger dialog keeps it
# alive), and nothing reaches the registry on that path.
# scenario_crash_overflow.sh runs the same with the thread's stack used up.
source "$(dirname "$0")/lib.sh"
CRASH_MODE=${CRASH_MODE:-fault}
case $CRASH_MODE in
  fault) CRASH_ARGS=() CRASH_CODE=0xC0000005 SCENARIO=crash_guard ;;
  overflow) CRASH_ARGS=(overflow) CRASH_CODE=0xC00000FD SCENARIO=crash_overflow ;;
  *) echo "CRASH_MODE: fault or overflow" >&2; exit 2 ;;
esac
e2e_begin "$SCENARIO"
source "$E2E_DIR/app_lib.sh"

SETTINGS_KEY='HKCU\Software\Quillaro'
export_keys() {  # the keys the program writes, exactly, into $1.*.reg
  local i=0 key
  for key in "$SETTINGS_KEY" "$RUN_KEY" 'HKCR\lnkfile'; do
    wine_tool reg export "$key" "$(wine_tool winepath -w "$1.$i.reg")" /y >/dev/null 2>&1 </dev/null ||
      : >"$1.$i.reg"
    i=$((i + 1))
  done
}

# A first run leaves stored settings behind, so the crash has something it
# could overwrite.
nimbrel_start
choose up up
poll_until 10 "\"Close\" ends the first run" not nimbrel_running
check "the first run stored its settings" test -n "$(reg_query "$SETTINGS_KEY\\Nimbrel! 2000" FormVersion)"

nimbrel_start
choose down down right down
poll_until 5 "the start button is hidden" not probe visible "$START_BUTTON"
choose down down right down down down down
poll_until 5 "the tray clock is hidden" not probe visible "$CLOCK"
TASKBAR=$(probe find "Shell_TrayWnd")
nimbrel_cmd --hide taskbar
check "the taskbar is hidden" not probe visible "$TASKBAR"
check_eq "its room is given: auto-hide on" 3 "$(appbar_state)"
check "the icon is in the tray" icon_shown
export_keys "$E2E_RUN/before"
# Wine's tray also drops the icon of a process killed outright, a few seconds
# later; the shell's log tells the program's own removal apart.
nim_deletes() { tr -d '\r' <"$SHELL_LOG" | grep -c '^tray NIM_DELETE .* result=1$' || true; }
DELETES=$(nim_deletes)

wine "$DRIVERS_DIR/crash_thread.exe" Nimbrel.exe "${CRASH_ARGS[@]}" >"$E2E_RUN/crash.txt" 2>&1 </dev/null || true
check_eq "the fault ends the process at once, with its exception code" "ended exit=$CRASH_CODE" \
  "$(tr -d '\r' <"$E2E_RUN/crash.txt")"
poll_until 5 "the program is gone" not nimbrel_running
check "no debugger dialog came up" not probe wait "#32770" - 500
check "the start button is shown again" probe visible "$START_BUTTON"
check "the tray clock is shown again" probe visible "$CLOCK"
check "the taskbar is shown again" probe visible "$TASKBAR"
check_eq "the taskbar's state is given back" 2 "$(appbar_state)"
check_eq "the program removed its icon itself before it ended" $((DELETES + 1)) "$(nim_deletes)"
poll_until 5 "the tray icon is gone" icon_gone
export_keys "$E2E_RUN/after"
for i in 0 1 2; do
  check "registry export $i is unchanged" cmp -s "$E2E_RUN/before.$i.reg" "$E2E_RUN/after.$i.reg"
done

e2e_pass
