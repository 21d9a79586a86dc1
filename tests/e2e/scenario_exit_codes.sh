#!/bin/bash
# Every row of the README's exit-code table, one after another, with what
# each prints and where: the real Nimbrel.exe started as a later start would
# be, its exit code, its standard output and standard error.
source "$(dirname "$0")/lib.sh"
e2e_begin exit_codes
source "$E2E_DIR/app_lib.sh"

SECTION='Software\Quillaro\Nimbrel! 2000'
CTRL_ALT=3 VK_S=0x53
NOT_RUNNING="Nimbrel! 2000 is not running"

# One row: the exit code, then standard output and standard error as they
# must be ("*" anything).
row() {
  local what=$1 rc=$2 out=$3 err=$4
  check_eq "$what: exit code $rc" "$rc" "$CMD_RC"
  [[ $out == "*" ]] || check_eq "$what: standard output" "$out" "$CMD_OUT"
  [[ $err == "*" ]] || check_eq "$what: standard error" "$err" "$CMD_ERR"
}

# ---- nothing runs ----
for option in --status --hotkeys --close; do
  nimbrel_cmd $option
  row "1, $option with nothing running" 1 "$NOT_RUNNING" ""
done
nimbrel_cmd --hide ICONZ
row "2, bad input" 2 "" "*"
check "it names the bad word" contains 'Nimbrel.exe: unknown name "ICONZ" (names: icons, start,' "$CMD_ERR"
check "and the option, with a full stop" contains '), for --hide.' "$CMD_ERR"
check "then the usage" contains "Usage: Nimbrel.exe [command]..." "$CMD_ERR"
check_eq "none of them started the program" 0 "$(shell_nim_adds)"

# With no standard output or error to write to (a shortcut, a hotkey tool;
# here a full device, and no console to borrow), --help and
# bad input say it in a box: the usage with no columns a proportional font
# would spoil, and no line wrapped.
# A start with no console: its box is kept in $E2E_RUN/box<name>.txt (and a
# screenshot), then OK pressed; BOX_RC is the start's exit code after that.
no_console_box() {
  local name=$1 pid
  shift
  wine "$EXE" "$@" >/dev/full 2>/dev/full </dev/null &
  pid=$!
  probe msgbox 10000 >"$E2E_RUN/box$name.txt" || fail "$* with no console shows no box"
  screenshot "box$name" >/dev/null
  probe button "$(box_hwnd "$E2E_RUN/box$name.txt")" OK >/dev/null || fail "the $* box has no OK"
  BOX_RC=0
  wait "$pid" || BOX_RC=$?
}
for args in "--help" "--hide ICONZ"; do
  name=${args%% *}
  # shellcheck disable=SC2086 # the words of the line, as typed
  no_console_box "$name" $args
  check "$args with no console: the box shows the usage" grep -q 'Usage: Nimbrel.exe' "$E2E_RUN/box$name.txt"
  check "$args with no console: a command's text is on a line of its own" \
    grep -q -- '--hide NAMES' "$E2E_RUN/box$name.txt"
  check_eq "$args with no console: exit code after OK" "$([[ $args == --help ]] && echo 0 || echo 2)" "$BOX_RC"
done

# ---- 0: a command start with nothing running: the program started beside it ----
nimbrel_cmd --hide clock
row "0, --hide clock with nothing running (the program started beside it)" 0 "" ""
poll_until 20 "the program it started shows its icon" icon_shown
check "and the clock is hidden" not probe visible "$CLOCK"
NIMBREL_PID=$(program_unix_pid) || fail "no program started for the command runs"

# ---- 0: carried out by the running copy ----
nimbrel_cmd --status
row "0, --status" 0 "*" ""
check "it prints clock=hidden" grep -qx 'clock=hidden' <<<"$CMD_OUT"
check_eq "every line is name=value" "$(wc -l <<<"$CMD_OUT")" "$(grep -c '^[a-z-]*=[^=]*$' <<<"$CMD_OUT")"
for name in icons start switchbar quicklaunch clock taskbar arrows autostart label-text label-back; do
  check "a line for $name" grep -q "^$name=" <<<"$CMD_OUT"
done
nimbrel_cmd --hide start
row "0, --hide start" 0 "" ""

# ---- 1: an answer that could not be written ----
# The commands are carried out; the answer reached nobody, and the exit code
# says so. With no standard error either, the answer shows in a box.
rc=0
wine "$EXE" --show clock --status >/dev/full 2>"$E2E_RUN/full.err" </dev/null || rc=$?
check_eq "1, --status to a full device: exit code" 1 "$rc"
check_eq "1, --status to a full device: standard error" \
  "Nimbrel.exe: the answer could not be written to standard output." "$(tr -d '\r' <"$E2E_RUN/full.err")"
check "its --show clock was carried out" probe visible "$CLOCK"
no_console_box --status --hide clock --status
check "with no console the box shows the answer" grep -q 'clock=hidden' "$E2E_RUN/box--status.txt"
check_eq "0, --status with no console: exit code after OK" 0 "$BOX_RC"
check "its --hide clock was carried out" not probe visible "$CLOCK"

# ---- 2: keys bound to another action ----
nimbrel_cmd --hotkey toggle:icons=Ctrl+Alt+H
row "0, --hotkey toggle:icons=Ctrl+Alt+H" 0 "" ""
nimbrel_cmd --hotkey show:clock=Ctrl+Alt+H
row "2, --hotkey on keys bound to another action" 2 "" \
  'Nimbrel.exe: "show:clock=Ctrl+Alt+H" binds the keys Ctrl+Alt+H that "toggle:icons=Ctrl+Alt+H" binds already.'
nimbrel_cmd --hotkeys
row "0, --hotkeys: nothing changed" 0 "toggle:icons=Ctrl+Alt+H" ""

# ---- 1: keys another program holds ----
RELEASE=$E2E_RUN/release-ctrl-alt-s
probe_bg holder hotkey $CTRL_ALT $VK_S "Z:${RELEASE//\//\\}"
poll_until 10 "another program holds Ctrl+Alt+S" grep -q 'held=1' "$E2E_RUN/holder.out"
nimbrel_cmd --hotkey show:icons=Ctrl+Alt+S
row "1, --hotkey on keys another program holds" 1 "" \
  "Nimbrel.exe: The keys Ctrl+Alt+S are in use by another program."
touch "$RELEASE"
poll_until 10 "the other program lets go" grep -q 'released' "$E2E_RUN/holder.out"

# ---- 1: an element this shell cannot hide ----
# The 2000 layout has one taskbar: there are no further ones to hide.
nimbrel_cmd --hide icons,othertaskbars
row "1, --hide names an element this shell cannot hide" 1 "" \
  "Nimbrel.exe: othertaskbars cannot be hidden on this shell."
check "nothing of the line was carried out: the icons stay" probe visible "$DESKTOP_VIEW"

# ---- 1: Windows refused the change ----
RUN='Software\Microsoft\Windows\CurrentVersion\Run'
check "the Run key refuses writes" wine "$DRIVERS_DIR/deny_writes.exe" "$RUN"
nimbrel_cmd --autostart on
row "1, Windows refused --autostart on" 1 "" \
  "Nimbrel.exe: Windows refused to turn autostart on: the value 'Nimbrel!' under HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run could not be written."
check "the Run key takes writes again" wine "$DRIVERS_DIR/deny_writes.exe" --allow "$RUN"
nimbrel_cmd --status
check "--status says autostart=off" grep -qx 'autostart=off' <<<"$CMD_OUT"

# ---- 1: a command raised an error in the running copy ----
check "the hotkeys' subkey refuses writes" wine "$DRIVERS_DIR/deny_writes.exe" "$SECTION\\Hotkeys"
nimbrel_cmd --hotkey menu=Ctrl+Alt+M
row "1, a command that raised an error" 1 "" "*"
check "its error box's text, on standard error" \
  contains "The hotkey menu=Ctrl+Alt+M could not be stored" "$CMD_ERR"
probe msgbox 10000 >"$E2E_RUN/error-box.txt" || fail "the copy shows no error box"
check "the box shows in the copy too" contains "could not be stored" "$(cat "$E2E_RUN/error-box.txt")"
probe button "$(box_hwnd "$E2E_RUN/error-box.txt")" OK >/dev/null || fail "the error box has no OK"
check "the subkey takes writes again" wine "$DRIVERS_DIR/deny_writes.exe" --allow "$SECTION\\Hotkeys"
nimbrel_cmd --hotkey toggle:icons=
row "0, --hotkey toggle:icons= (unbound again)" 0 "" ""

# ---- the running copy runs as administrator, this start does not ----
# Windows keeps such a start's request out (exit 1); Wine 8 filters no
# message between a limited and an elevated process, so there the request
# comes in and is carried out, and no second copy starts.
cmd_run "$DRIVERS_DIR/run_limited.exe" "Z:${EXE//\//\\}" --status
row "0 under Wine, a limited start while the copy runs as administrator" 0 "*" ""
check "its --status came back" grep -qx 'start=hidden' <<<"$CMD_OUT"
check_eq "no second copy started: one NIM_ADD" 1 "$(shell_nim_adds)"
e2e_say "SKIP - 1, a start kept out by a copy running as administrator: Wine lets the request in; the host tests show it"

# ---- 1: no answer within 5 s ----
kill -STOP "$NIMBREL_PID"
began=$SECONDS
nimbrel_cmd --status
took=$((SECONDS - began))
kill -CONT "$NIMBREL_PID"
row "1, a copy that does not answer" 1 "" "Nimbrel! 2000 runs but did not answer"
check "having waited the 5 s (${took} s)" test "$took" -ge 4

# ---- 1: the running copy is closing ----
check "the settings refuse writes" wine "$DRIVERS_DIR/deny_writes.exe" "$SECTION"
choose up up   # Close
probe msgbox 10000 >"$E2E_RUN/close-box.txt" || fail "no error box at close"
nimbrel_cmd --status
row "1, --status while the close's error box waits" 1 "" "Nimbrel! 2000 is closing"
check "the settings take writes again" wine "$DRIVERS_DIR/deny_writes.exe" --allow "$SECTION"
probe button "$(box_hwnd "$E2E_RUN/close-box.txt")" OK >/dev/null || fail "the close's box has no OK"
poll_until 20 "the program ends" not nimbrel_running

# ---- 0: --close taken ----
nimbrel_start
nimbrel_cmd --close
row "0, --close" 0 "" ""
check "the copy has ended when --close returns" not nimbrel_running

e2e_say "SKIP - 1, the running copy is starting with a box of its start waiting: e2e_start_box and e2e_command_start check it"
e2e_say "SKIP - 1, a command start whose program did not come up, ended at once or could not be started: none of the three can be brought about under Wine without a fault put into the program; the host tests show each"
e2e_say "SKIP - 1, an answer that could not come back: only an elevated start on Windows Vista meets it (Wine has the call that lets the answer in); the host tests show it"
e2e_pass
