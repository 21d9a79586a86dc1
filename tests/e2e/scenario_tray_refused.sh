#!/bin/bash
# A shell busy at logon: it is running, but refuses the first two NIM_ADDs and
# announces no new taskbar afterwards. The real Nimbrel.exe asks again on its
# own; its icon comes within the retries, the menu opens from it, and once the
# icon is in the program asks no more.
source "$(dirname "$0")/lib.sh"
E2E_SHELL_ARGS="--refuse-adds 2"
e2e_begin tray_refused
source "$E2E_DIR/app_lib.sh"

log() { tr -d '\r' <"$SHELL_LOG"; }
adds() { log | grep '^tray NIM_ADD ' || true; }
refused() { adds | grep -c ' result=0$' || true; }
accepted() { adds | grep -vc ' result=0$' || true; }

check_eq "no icon before the program starts" 0 "$(shell_nim_adds)"
nimbrel_start   # fails unless the icon shows within 20 s
check_eq "the shell refused two NIM_ADDs" 2 "$(refused)"
check_eq "and accepted one" 1 "$(accepted)"
check "the accepted one came last" test "$(adds | tail -n1 | grep -c ' result=0$')" = 0
owners=$(adds | sed 's/ result=.*//' | sort -u)
check_eq "all three for one icon: the program's own, id 1" 1 "$(wc -l <<<"$owners")"
check "its id is 1" contains " id=1" "$owners"

# The icon in Wine's tray is the program's: its menu opens from it.
open_menu
check "the menu opened from the icon" test "$(menus_open)" -ge 1
probe keys escape >/dev/null
poll_until 5 "Escape closes the menu" menu_closed

# Once in, the retry timer is gone: a timer left running would ask again
# within 2 s of the accepted add (the next delay). Watched for 3 s, a line at
# a time, failing at the first NIM_ADD that comes.
quiet_until=$((SECONDS + 4))
while ((SECONDS < quiet_until)); do
  [[ $(shell_nim_adds) == 3 ]] || fail "a NIM_ADD after the icon was in: $(adds | tail -n1)"
  sleep 0.1
done
e2e_say "ok - no NIM_ADD once the icon was in"
check "the icon is still in the tray" icon_shown

choose up up   # "Close"
poll_until 10 "Close ends the program" not nimbrel_running
poll_until 5 "the icon is gone" icon_gone
check_eq "it was removed once" 1 "$(log | grep -c '^tray NIM_DELETE .* result=1$' || true)"
check_eq "still three NIM_ADDs in all" 3 "$(shell_nim_adds)"
e2e_pass
