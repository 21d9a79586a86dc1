#!/bin/bash
# On the Windows 11 layout, whose taskbar is drawn by XAML content over its
# old children, what the menu greys is refused from the command line and by
# a hotkey too (the notification area's icons included): exit 1 and the
# reason on standard error, the old windows left as they were, --status
# unchanged, and the check marks stored at the close as they were; an idle
# rule naming such a part is refused too. What the shell can hide (the whole
# taskbar) still goes.
E2E_LAYOUT=11
source "$(dirname "$0")/lib.sh"
e2e_begin greyed_commands
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'

OLD_START=$(probe find "Shell_TrayWnd/Start=Start") || fail "layout 11 has no old start child"
OLD_TASKS=$(probe find "Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/MSTaskListWClass") ||
  fail "layout 11 has no old task list"
TASKBAR=$(probe find "Shell_TrayWnd") || fail "layout 11 has no taskbar"
DESKTOP_VIEW=$(probe find "Progman/SHELLDLL_DefView") || fail "layout 11 has no desktop view"

nimbrel_start

for line in "--hide:start:hidden" "--toggle:switchbar:hidden" "--show:start:shown" \
  "--hide:tray:hidden"; do
  IFS=: read -r option name verb <<<"$line"
  nimbrel_cmd "$option" "$name"
  check_eq "$option $name exits 1" 1 "$CMD_RC"
  check_eq "$option $name says why" "Nimbrel.exe: $name cannot be $verb on this shell." "$CMD_ERR"
done
check "the old start child is still visible" probe visible "$OLD_START"
check "the old task list is still visible" probe visible "$OLD_TASKS"
check "the old notification toolbar is still visible" \
  probe visible "$(probe find "Shell_TrayWnd/TrayNotifyWnd/SysPager/ToolbarWindow32")"
nimbrel_cmd --hide icons,start
check_eq "--hide icons,start exits 1" 1 "$CMD_RC"
check "the line is refused whole: the icons stay" probe visible "$DESKTOP_VIEW"
nimbrel_cmd --idle-hide icons,start=5
check_eq "--idle-hide icons,start=5 exits 1" 1 "$CMD_RC"
check_eq "--idle-hide icons,start=5 says why" "Nimbrel.exe: start cannot be hidden on this shell." "$CMD_ERR"
nimbrel_cmd --status
check "--status says the rule stayed off" grep -qx 'idle-hide=off' <<<"$CMD_OUT"
check "--status says start=shown" grep -qx 'start=shown' <<<"$CMD_OUT"
check "--status says switchbar=shown" grep -qx 'switchbar=shown' <<<"$CMD_OUT"
check "--status says icons=shown" grep -qx 'icons=shown' <<<"$CMD_OUT"

# ---- a hotkey: refused without a word; the press after it shows it was heard ----
nimbrel_cmd --hotkey hide:start=Ctrl+Alt+S
check_eq "--hotkey hide:start=Ctrl+Alt+S is taken (the shell may change)" 0 "$CMD_RC"
nimbrel_cmd --hotkey toggle:icons=Ctrl+Alt+H
check_eq "--hotkey toggle:icons=Ctrl+Alt+H exits 0" 0 "$CMD_RC"
xdotool key ctrl+alt+s
xdotool key ctrl+alt+h
poll_until 5 "Ctrl+Alt+H, pressed after Ctrl+Alt+S, hides the icons" not probe visible "$DESKTOP_VIEW"
check "Ctrl+Alt+S left the old start child visible" probe visible "$OLD_START"
check_eq "and opened no box" 0 "$(probe tree | grep 'class=#32770' | grep -c 'visible=1' || true)"
nimbrel_cmd --status
check "--status still says start=shown" grep -qx 'start=shown' <<<"$CMD_OUT"
xdotool key ctrl+alt+h
poll_until 5 "Ctrl+Alt+H again shows the icons" probe visible "$DESKTOP_VIEW"

# ---- what this shell can hide ----
nimbrel_cmd --hide taskbar
check_eq "--hide taskbar exits 0" 0 "$CMD_RC"
check "the whole taskbar is hidden" not probe visible "$TASKBAR"

nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program has ended" not nimbrel_running
check "the taskbar is shown again" probe visible "$TASKBAR"
for item in Startbuttonvisible1 ApplicationSwitchbarvisible1 Showdesktop1; do
  check_eq "the stored check mark of $item is as it was" True "$(reg_query "$SECTION" "${item}_Checked")"
done
check "no idle rule was stored" not reg_query "$SECTION\Clean screen" IdleHide

e2e_pass
