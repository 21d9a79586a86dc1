#!/bin/bash
# Changes only an administrator may make. (1) The one-shot copy run directly
# makes its change, shows no tray icon and exits 0, 1 (refused) or 2 (usage).
# (2) The running program asks about a refused "Show arrows" only when an
# administrator could help: Wine's default token is elevated, so a plain
# start asks nothing; a start with the limited token UAC gives an
# administrator asks, and No changes nothing.
source "$(dirname "$0")/lib.sh"
e2e_begin elevated_change
source "$E2E_DIR/app_lib.sh"

lnk='HKCR\lnkfile'
run_lm='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
exe_win="Z:${EXE//\//\\}"
has_arrow() { reg_query "$lnk" IsShortcut >/dev/null; }

copy() {
  COPY_RC=0
  wine "$EXE" --elevated-change "$@" >"$E2E_RUN/copy.out" 2>"$E2E_RUN/copy.err" </dev/null ||
    COPY_RC=$?
  COPY_ERR=$(tr -d '\r' <"$E2E_RUN/copy.err")
}

# ---- (1) the one-shot copy ----
check "Wine's lnkfile holds IsShortcut to begin with" has_arrow
copy arrows=off
check_eq "arrows=off exits 0" 0 "$COPY_RC"
check "arrows=off removed IsShortcut" not has_arrow
copy arrows=on
check_eq "arrows=on exits 0" 0 "$COPY_RC"
check_eq "arrows=on wrote an empty IsShortcut" "" "$(reg_query "$lnk" IsShortcut)"
copy autostart-all=on
check_eq "autostart-all=on exits 0" 0 "$COPY_RC"
check_eq "the machine's Run entry holds the quoted exe path" "\"$exe_win\"" \
  "$(reg_text "$run_lm" 'Nimbrel!')"
check "the user's Run key got nothing" not reg_query "$RUN_KEY" 'Nimbrel!'
copy autostart-all=off
check_eq "autostart-all=off exits 0" 0 "$COPY_RC"
check "the machine's Run entry is gone" not reg_query "$run_lm" 'Nimbrel!'
copy arrows=sideways
check_eq "a bad change exits 2" 2 "$COPY_RC"
check "and names it" contains '"arrows=sideways"' "$COPY_ERR"
check_eq "none of the copies added a tray icon" 0 "$(shell_nim_adds)"
check_eq "none left a window of the program" 0 "$(probe tree | grep -cF "title=\"$TITLE\"" || true)"

# A key nobody may write: the copy is refused too (Wine's elevated token included).
wine_tool reg delete "$lnk" /v IsShortcut /f >/dev/null 2>&1 </dev/null
check "HKCR\\lnkfile refuses writes" wine "$DRIVERS_DIR/deny_writes.exe" "$lnk"
copy arrows=on
check_eq "a refused arrows=on exits 1" 1 "$COPY_RC"
check "and wrote nothing" not has_arrow

# ---- (2) the question ----
check_eq "Wine starts a program with an elevated token" "elevated=1 type=full" \
  "$(wine "$DRIVERS_DIR/run_limited.exe" --token </dev/null | tr -d '\r')"
check_eq "the linked token is a limited one" "elevated=0 type=limited" \
  "$(wine "$DRIVERS_DIR/run_limited.exe" "$DRIVERS_DIR/run_limited.exe" --token </dev/null |
    tr -d '\r')"

show_arrows() { choose down right down down down; }
arrows_status() { wine "$EXE" --status 2>/dev/null </dev/null | tr -d '\r' | grep '^arrows='; }

# Elevated already: another elevation could not help, so nothing is asked.
nimbrel_start
show_arrows
check "elevated, a refused \"Show arrows\" asks nothing" not probe wait "#32770" - 1000
check "and wrote nothing" not has_arrow
wine "$EXE" --close >/dev/null 2>&1 </dev/null
poll_until 10 "the program ends on --close" not nimbrel_running

# With the limited token: the question, No by default.
# The program as UAC starts an administrator's: with the linked limited token.
# The program started so, "Show arrows" chosen, and the question it asks
# then found: BOX is its window. $1 says which start this is.
ask_limited() {
  wine "$DRIVERS_DIR/run_limited.exe" "$exe_win" >>"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
  NIMBREL_PID=$!
  poll_until 20 "the program started with the limited token shows its icon ($1)" icon_shown
  show_arrows
  probe msgbox 10000 >"$E2E_RUN/box.txt" ||
    fail "no question after the refused \"Show arrows\" ($1)"
  BOX=$(box_hwnd "$E2E_RUN/box.txt")
}
close_limited() {
  wine "$EXE" --close >/dev/null 2>&1 </dev/null
  poll_until 10 "the limited program ends on --close ($1)" not nimbrel_running
}
ask_limited first
check_eq "the question is titled with the application title" "caption=$TITLE" \
  "$(grep '^caption=' "$E2E_RUN/box.txt")"
check "it names the change" grep -q '^text=.*show the arrows on shortcut icons' "$E2E_RUN/box.txt"
check_eq "it offers Yes and No" "button=Yes button=No" \
  "$(grep '^button=' "$E2E_RUN/box.txt" | tr -d '&' | tr '\n' ' ' | sed 's/ $//')"
probe button "$BOX" No >/dev/null || fail "the question has no No button"
poll_until 5 "No closes the question" probe gone "#32770" - 100
check "No started no copy: nothing was written" not has_arrow
check "no other box follows" not probe wait "#32770" - 1000
check "the program runs on" nimbrel_running
close_limited first

# Yes: the copy starts through the "runas" verb (Wine asks nobody) and is
# refused as well, as nobody may write the key: the program waits for it,
# then says so.
ask_limited second
probe button "$BOX" Yes >/dev/null || fail "the question has no Yes button"
poll_until 20 "after Yes and the copy, a box says the change was not made" other_box "$BOX"
check "it says the arrows could not be shown as administrator either" \
  grep -q '^text=.*could not be shown, as administrator either' "$E2E_RUN/box2.txt"
check "nothing was written" not has_arrow
probe button "$(box_hwnd "$E2E_RUN/box2.txt")" OK >/dev/null || fail "no OK button"
poll_until 5 "the box closes" probe gone "#32770" - 100
# The mark says what the registry holds: the refused change is not shown as made.
check_eq "the check mark follows the registry" "arrows=off" "$(arrows_status)"
close_limited second

# Yes, with the key opened to the copy while the question is up: the copy
# makes the change, and the mark shows it.
ask_limited third
check "HKCR\\lnkfile takes writes again" wine "$DRIVERS_DIR/deny_writes.exe" --allow "$lnk"
probe button "$BOX" Yes >/dev/null || fail "the question has no Yes button"
poll_until 20 "the elevated copy wrote IsShortcut" has_arrow
poll_until 5 "the question is gone" probe gone "#32770" - 100
check "no box follows a change made" not probe wait "#32770" - 1000
check_eq "the check mark shows the arrows" "arrows=on" "$(arrows_status)"
close_limited third
check_eq "one tray icon per start, none from a copy" 4 "$(shell_nim_adds)"

e2e_pass
