#!/bin/bash
# The taskbar's room per monitor, on the classic shell's layout 10 (a second
# taskbar along the top): `othertaskbars` hides the second taskbar and leaves
# the main one and its strip, `maintaskbar` the other way round; only both
# hidden switch the shell's auto-hide on (one setting for every taskbar).
# Then on the layouts XP, 7 and 11 (one taskbar): `othertaskbars` is refused
# (none to hide), `maintaskbar` is the whole taskbar, the whole taskbar gives its
# room and "Close" gives the state back.
source "$(dirname "$0")/lib.sh"
E2E_LAYOUT=10
e2e_begin taskbar_room_layouts
source "$E2E_DIR/app_lib.sh"

status_of() { grep -x "$1=.*" <<<"$CMD_OUT" | cut -d= -f2; }
MAIN=$(probe find "Shell_TrayWnd") || fail "layout 10 has no main taskbar"
SECOND=$(probe find "Shell_SecondaryTrayWnd") || fail "layout 10 has no second taskbar"

nimbrel_start
nimbrel_cmd --hide othertaskbars
check_eq "--hide othertaskbars exits 0" 0 "$CMD_RC"
check "the second taskbar is hidden" not probe visible "$SECOND"
check "the main taskbar stays" probe visible "$MAIN"
check_eq "and its strip: auto-hide stays off" 2 "$(appbar_state)"
nimbrel_cmd --status
check_eq "--status: othertaskbars=hidden" hidden "$(status_of othertaskbars)"
check_eq "--status: maintaskbar=shown" shown "$(status_of maintaskbar)"
check_eq "--status: taskbar=shown" shown "$(status_of taskbar)"

nimbrel_cmd --show othertaskbars --hide maintaskbar
check "--hide maintaskbar hides the main taskbar" not probe visible "$MAIN"
check "the second taskbar is back and stays" probe visible "$SECOND"
check_eq "auto-hide stays off for the taskbar kept" 2 "$(appbar_state)"

nimbrel_cmd --hide othertaskbars
check "both hidden: the second taskbar" not probe visible "$SECOND"
check_eq "both hidden: their room is given" 3 "$(appbar_state)"
nimbrel_cmd --status
check_eq "--status: taskbar=hidden" hidden "$(status_of taskbar)"
nimbrel_cmd --show maintaskbar
check "--show maintaskbar shows the main taskbar" probe visible "$MAIN"
check_eq "one shown again: the state is given back" 2 "$(appbar_state)"

nimbrel_cmd --hide taskbar
check_eq "--hide taskbar: the room again" 3 "$(appbar_state)"
choose up up
poll_until 10 "\"Close\" ends the program" not nimbrel_running
check "Close shows the main taskbar" probe visible "$MAIN"
check "and the second" probe visible "$SECOND"
check_eq "Close gives the state back" 2 "$(appbar_state)"

# ---- the other layouts: the whole taskbar ----
for layout in xp 7 11; do
  e2e_fixture_stop
  e2e_fixture_start "$layout"
  TASKBAR=$(probe find "Shell_TrayWnd") || fail "$layout: no taskbar"
  nimbrel_start
  # One taskbar: no other to hide, and the main one is the whole taskbar.
  nimbrel_cmd --hide othertaskbars
  check_eq "$layout: --hide othertaskbars is refused: none to hide" 1 "$CMD_RC"
  check_eq "$layout: and says so" "Nimbrel.exe: othertaskbars cannot be hidden on this shell." \
    "$CMD_ERR"
  check "$layout: the taskbar stays" probe visible "$TASKBAR"
  check_eq "$layout: and keeps its strip" 2 "$(appbar_state)"
  nimbrel_cmd --hide maintaskbar
  check_eq "$layout: --hide maintaskbar exits 0" 0 "$CMD_RC"
  check "$layout: --hide maintaskbar hides the taskbar" not probe visible "$TASKBAR"
  check_eq "$layout: and gives its room, as taskbar" 3 "$(appbar_state)"
  nimbrel_cmd --show maintaskbar
  check "$layout: --show maintaskbar shows it" probe visible "$TASKBAR"
  check_eq "$layout: and gives the state back" 2 "$(appbar_state)"
  nimbrel_cmd --hide taskbar
  check_eq "$layout: --hide taskbar exits 0" 0 "$CMD_RC"
  check "$layout: the taskbar is hidden" not probe visible "$TASKBAR"
  check_eq "$layout: its room is given" 3 "$(appbar_state)"
  nimbrel_cmd --close
  poll_until 10 "$layout: the program ends" not nimbrel_running
  check "$layout: the taskbar is back" probe visible "$TASKBAR"
  check_eq "$layout: the state is given back" 2 "$(appbar_state)"
done

e2e_pass
