#!/bin/bash
# `--hide start` and the hotkey hide:start on Wine's own desktop keep its
# start button hidden as the menu's item does: the asking start (and the
# tool that pressed the keys) leaving the foreground makes Wine's taskbar lay
# itself out and show the button again, and says nothing when it does.
source "$(dirname "$0")/lib.sh"
E2E_LAYOUT=none
e2e_begin wine_desktop_commands
source "$E2E_DIR/app_lib.sh"

[[ -n $START_BUTTON ]] || fail "Wine's taskbar has no start button"
check "Wine's start button is visible" probe visible "$START_BUTTON"


# After `what` hid the button: hidden within 5 s, and over the 6 s after
# (the taskbar was seen to show it again 4 to 10 s late) in sight for no more
# than a moment at a time, hidden at the end.
stays_hidden() {
  local what=$1 seen=0 run=0 most=0 end
  poll_until 5 "$what hides Wine's start button" not probe visible "$START_BUTTON"
  end=$((SECONDS + 6))
  while ((SECONDS < end)); do
    if probe visible "$START_BUTTON" >/dev/null; then
      seen=$((seen + 1)) run=$((run + 1))
      ((run > most)) && most=$run
    else
      run=0
    fi
  done
  E2E_LAST="$what keeps it hidden"
  ((most <= 2)) || fail "$what keeps it hidden (in sight for $most looks in a row, $seen in all)"
  poll_until 2 "$what keeps it hidden ($seen looks saw it in sight)" not probe visible "$START_BUTTON"
}

# Fresh starts: the command starts the program beside it and returns once the
# program has carried it out (until then the button may still be in sight,
# and Wine's taskbar hides it for a moment while it lays itself out).
for round in 1 2 3; do
  nimbrel_cmd --hide start
  check_eq "start $round: --hide start with nothing running exits 0" 0 "$CMD_RC"
  NIMBREL_PID=$(program_unix_pid) || fail "start $round: no program runs for the command"
  poll_until 20 "start $round: the icon appears" icon_shown
  stays_hidden "start $round: --hide start"
  nimbrel_cmd --close
  check_eq "start $round: --close exits 0" 0 "$CMD_RC"
  poll_until 10 "start $round: the program ends" not nimbrel_running
  check "start $round: the close shows the start button again" probe visible "$START_BUTTON"
done

# A running program, commanded by later starts.
nimbrel_start
for round in 1 2 3 4; do
  nimbrel_cmd --hide start
  check_eq "round $round: --hide start exits 0" 0 "$CMD_RC"
  stays_hidden "round $round: --hide start"
  nimbrel_cmd --show start
  check_eq "round $round: --show start exits 0" 0 "$CMD_RC"
  poll_until 5 "round $round: --show start shows it" probe visible "$START_BUTTON"
done

# The hotkey: the keys come from xdotool, with no window of the program's.
nimbrel_cmd --hotkey hide:start=Ctrl+Alt+S --hotkey show:start=Ctrl+Alt+D
check_eq "the two hotkeys are bound" 0 "$CMD_RC"
for round in 1 2 3; do
  xdotool key ctrl+alt+s
  stays_hidden "hotkey round $round: Ctrl+Alt+S (hide:start)"
  xdotool key ctrl+alt+d
  poll_until 5 "hotkey round $round: Ctrl+Alt+D shows it" probe visible "$START_BUTTON"
done
nimbrel_cmd --hotkey hide:start= --hotkey show:start=
check_eq "the hotkeys are unbound" 0 "$CMD_RC"
screenshot end >/dev/null

nimbrel_cmd --close
poll_until 10 "the program ends" not nimbrel_running
check "the close leaves the start button in sight" probe visible "$START_BUTTON"
e2e_pass
