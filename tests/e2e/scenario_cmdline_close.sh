#!/bin/bash
# The command line around a running instance's life: a command with nothing
# running starts the program and applies it; --close ends it with the shell
# whole again; afterwards --status and --close say nothing runs (exit 1).
source "$(dirname "$0")/lib.sh"
e2e_begin cmdline_close
source "$E2E_DIR/app_lib.sh"
QUICK_LAUNCH=$(probe find "Shell_TrayWnd/ReBarWindow32/ToolbarWindow32")


nimbrel_cmd --status
check_eq "--status with nothing running exits 1" 1 "$CMD_RC"
check_eq "--status says nothing runs" "Nimbrel! 2000 is not running" "$CMD_OUT"
nimbrel_cmd --help
check_eq "--help exits 0" 0 "$CMD_RC"
check "--help prints the usage" contains "--hide NAMES" "$CMD_OUT"
check_eq "neither started the program" 0 "$(shell_nim_adds)"

# A command with nothing running: the program starts and applies it.
wine "$EXE" --hide start,quicklaunch >>"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
NIMBREL_PID=$!
poll_until 20 "the icon appears in the tray" icon_shown
poll_until 5 "the start button is hidden" not probe visible "$START_BUTTON"
poll_until 5 "the quick launch toolbar is hidden" not probe visible "$QUICK_LAUNCH"
check "the clock is untouched" probe visible "$CLOCK"

nimbrel_cmd --status
check_eq "--status exits 0 while it runs" 0 "$CMD_RC"
check "--status prints quicklaunch=hidden" grep -qx 'quicklaunch=hidden' <<<"$CMD_OUT"

nimbrel_cmd --hide taskbar
check_eq "--hide taskbar exits 0" 0 "$CMD_RC"
check "the whole taskbar is hidden" not probe visible "$(probe find Shell_TrayWnd)"

nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
# It returns once the instance has let go of its mutex, the last thing it
# does: its windows are gone by then; Wine ends the process a moment later.
check_eq "no window of the program is left when --close returns" 0 \
  "$(probe tree | grep -cF "title=\"$TITLE\"" || true)"
poll_until 10 "the instance's process ends" not nimbrel_running
check "the taskbar is shown again" probe visible "$(probe find Shell_TrayWnd)"
check "the start button is shown again" probe visible "$START_BUTTON"
check "the quick launch toolbar is shown again" probe visible "$QUICK_LAUNCH"
poll_until 5 "the icon is gone" icon_gone

nimbrel_cmd --status
check_eq "--status after --close exits 1" 1 "$CMD_RC"
check_eq "--status after --close says nothing runs" "Nimbrel! 2000 is not running" "$CMD_OUT"
nimbrel_cmd --close
check_eq "--close with nothing running exits 1" 1 "$CMD_RC"
check_eq "one NIM_ADD in the whole scenario" 1 "$(shell_nim_adds)"

e2e_pass
