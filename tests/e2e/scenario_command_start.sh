#!/bin/bash
# A command from a script returns. With nothing running, a command start
# starts the program as a process of its own, hands the command over once it
# is up and exits with the answer, its output pipe closed (a `$(...)` around
# it returns); the program runs on with one icon and no window. Starts at the
# same moment (two command starts, or a plain start and a command start) make
# one program, carry out every command and answer every asker, twenty rounds
# each; the README's presentation script, as a batch file under `wine cmd /c`,
# never hangs. --status with nothing running starts nothing; a box at the
# start of the program a command started is said at once (exit 1).
source "$(dirname "$0")/lib.sh"
e2e_begin command_start
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'
ROUNDS=${E2E_ROUNDS:-20}

# The programs that run: one door window each.
programs() { probe tree | grep -c 'class=Nimbrel! 2000 instance ' || true; }
# A start in the foreground, its output through a pipe as a script reads it.
run_cmd() {
  local out=$1
  shift
  local rc=0
  timeout 20 wine "$EXE" "$@" >"$out" 2>&1 </dev/null || rc=$?
  echo "$rc"
}
close_program() {
  local rc
  rc=$(run_cmd "$E2E_RUN/close.out" --close)
  [[ $rc == 0 ]] || fail "--close exited $rc: $(tr -d '\r' <"$E2E_RUN/close.out")"
  poll_until 10 "the program ends" prints 0 programs
}
visible_now() { probe visible "$1" >/dev/null; }

# ---- nothing running: --status starts nothing ----
rc=$(run_cmd "$E2E_RUN/status.out" --status)
check_eq "--status with nothing running exits 1" 1 "$rc"
check_eq "it says not running" "Nimbrel! 2000 is not running" "$(tr -d '\r' <"$E2E_RUN/status.out")"
check_eq "and starts nothing" 0 "$(programs)"

# ---- one command start ----
# Its standard output through a pipe, as `for /f` or `$(...)` read it: the
# started program must not hold it. (Standard error goes to a file: under
# Wine every process started keeps the unix stderr of the one that started
# it, Wine's own debug channel, whatever its Windows handles say.)
rc=0
OUT=$(timeout 20 wine "$EXE" --hide icons 2>"$E2E_RUN/hide.err" </dev/null) || rc=$?
check_eq "--hide icons with nothing running returns with exit 0" 0 "$rc"
check_eq "and prints nothing" "" "${OUT//$'\r'/}$(tr -d '\r' <"$E2E_RUN/hide.err")"
check "the icons are hidden" not visible_now "$DESKTOP_VIEW"
check_eq "the program runs on, once" 1 "$(programs)"
poll_until 10 "its icon is in the tray" icon_shown
check_eq "one NIM_ADD" 1 "$(shell_nim_adds)"
check_eq "no window shows" 0 "$(visible_windows)"
rc=$(run_cmd "$E2E_RUN/status.out" --status)
check_eq "--status then answers" 0 "$rc"
check "--status says icons=hidden" grep -qx 'icons=hidden' <(tr -d '\r' <"$E2E_RUN/status.out")
close_program
check "the close shows the icons again" visible_now "$DESKTOP_VIEW"

# ---- twenty rounds of starts at the same moment ----
for kind in commands plain; do
  for ((round = 1; round <= ROUNDS; round++)); do
    adds=$(shell_nim_adds)
    if [[ $kind == commands ]]; then
      timeout 20 wine "$EXE" --hide clock >"$E2E_RUN/a.out" 2>&1 </dev/null &
    else
      wine "$EXE" >"$E2E_RUN/a.out" 2>&1 </dev/null &
    fi
    first=$!
    timeout 20 wine "$EXE" --hide start >"$E2E_RUN/b.out" 2>&1 </dev/null &
    second=$!
    rc_b=0
    wait "$second" || rc_b=$?
    [[ $rc_b == 0 ]] || fail "$kind round $round: --hide start exited $rc_b: $(tr -d '\r' <"$E2E_RUN/b.out")"
    if [[ $kind == commands ]]; then
      rc_a=0
      wait "$first" || rc_a=$?
      [[ $rc_a == 0 ]] || fail "$kind round $round: --hide clock exited $rc_a: $(tr -d '\r' <"$E2E_RUN/a.out")"
      visible_now "$CLOCK" && fail "$kind round $round: the clock is in sight"
    fi
    visible_now "$START_BUTTON" && fail "$kind round $round: the start button is in sight"
    [[ $(programs) == 1 ]] || fail "$kind round $round: $(programs) programs run"
    [[ $(visible_windows) == 0 ]] || fail "$kind round $round: a window shows"
    poll_until 10 "$kind round $round: one more NIM_ADD" prints $((adds + 1)) shell_nim_adds >/dev/null
    close_program >/dev/null
    # The plain start, if it became the program, ends with it.
    if [[ $kind == plain ]]; then
      poll_until 10 "$kind round $round: the plain start has ended" not kill -0 "$first" >/dev/null
      wait "$first" || fail "$kind round $round: the plain start exited $?"
    fi
    visible_now "$START_BUTTON" || fail "$kind round $round: the start button stays hidden"
  done
  e2e_say "ok - $ROUNDS rounds of two starts at once ($kind): one program, every command carried out, every asker answered, no window"
done

# ---- the README's presentation script, twenty times ----
WIN_EXE=$(wine_tool winepath -w "$EXE" 2>/dev/null | tr -d '\r')
{
  printf '@echo off\r\n'
  printf '"%s" --hide icons,taskbar\r\n' "$WIN_EXE"
  printf 'if errorlevel 1 exit /b 1\r\n'
  printf 'rem the talk\r\n'
  printf '"%s" --show icons,taskbar\r\n' "$WIN_EXE"
} >"$E2E_RUN/talk.bat"
WIN_BAT=$(wine_tool winepath -w "$E2E_RUN/talk.bat" 2>/dev/null | tr -d '\r')
for ((round = 1; round <= ROUNDS; round++)); do
  rc=0
  timeout 30 wine 'C:\windows\system32\cmd.exe' /c "$WIN_BAT" >"$E2E_RUN/talk.out" 2>&1 </dev/null ||
    rc=$?
  [[ $rc == 0 ]] || fail "presentation round $round exited $rc: $(tr -d '\r' <"$E2E_RUN/talk.out")"
  visible_now "$DESKTOP_VIEW" || fail "presentation round $round: the icons stay hidden"
  visible_now "$(probe find Shell_TrayWnd)" || fail "presentation round $round: the taskbar stays hidden"
  # Every other round from nothing running, the others with the program up.
  ((round % 2)) && close_program >/dev/null
done
e2e_say "ok - the presentation script ran $ROUNDS times under wine cmd /c, never hung, left the shell whole"
[[ $(programs) == 0 ]] || close_program

# ---- a box at the start of the program a command starts ----
wine_tool reg add "$SECTION" /v Flags /t REG_DWORD /d 3 /f >/dev/null 2>&1
rc=$(run_cmd "$E2E_RUN/box.out" --hide clock)
check_eq "a command start whose program shows a box at its start exits 1" 1 "$rc"
check_eq "it says the program is starting" "Nimbrel! 2000 is starting" \
  "$(tr -d '\r' <"$E2E_RUN/box.out")"
check "the clock stays in sight" visible_now "$CLOCK"
probe msgbox 10000 >"$E2E_RUN/box.txt" || fail "no box at the started program's start"
probe button "$(box_hwnd "$E2E_RUN/box.txt")" OK >/dev/null || fail "the box has no OK button"
poll_until 10 "after OK the program runs" prints 1 programs
close_program

e2e_pass
