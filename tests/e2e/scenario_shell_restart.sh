#!/bin/bash
# The classic shell lives as a real one does: a restart takes the tray icons
# it passed on away and tells every program with "TaskbarCreated", and a
# re-layout shows its taskbars' hidden parts again and says so with
# WM_SETTINGCHANGE. On the Windows 10 layout, which has two taskbars.
source "$(dirname "$0")/lib.sh"
E2E_LAYOUT=10
e2e_begin shell_restart

out() { printf '%s\n' "$E2E_RUN/$1.out"; }
lines_are() { test "$(grep -c "$2" "$3")" = "$1"; }  # <count> <pattern> <file>

# A tray program that adds its icon once and never again.
probe_bg plain trayicon 120000 "plain icon"
poll_until 10 "a tray icon is added through the fixture's taskbar" grep -q added=1 "$(out plain)"
check_eq "the fixture saw one NIM_ADD" 1 "$(shell_nim_adds)"
# What the tray program answers while its icon is there (HWND_BROADCAST by hand).
probe post 0xFFFF TaskbarCreated
poll_until 5 "told \"TaskbarCreated\" with its icon in place, the program finds it there" \
  grep -q present=1 "$(out plain)"
probe_bg created listen TaskbarCreated 60000
poll_until 10 "a hidden top-level window of another process listens" grep -q listening "$(out created)"

tray=$(probe find Shell_TrayWnd)
shell_restart || fail "the restart command failed"
check "the taskbar is a new window" not probe info "$tray"
poll_until 5 "\"TaskbarCreated\" reaches the other process's top-level window" \
  grep -q received "$(out created)"
poll_until 5 "the tray program hears it too" lines_are 2 present= "$(out plain)"
check "its icon is no longer in Wine's tray (NIM_MODIFY fails)" grep -q present=0 "$(out plain)"
check "the fixture removed it from Wine's tray" grep -q '^removed owner=0x[0-9A-F]* id=1 result=1' "$SHELL_LOG"
check_eq "nobody added an icon since" 1 "$(shell_nim_adds)"

# A tray program that adds its icon again when told: it comes back.
probe_bg returning trayicon 120000 "returning icon" readd
poll_until 10 "a second tray icon is added" grep -q added=1 "$(out returning)"
check_eq "the fixture saw the second NIM_ADD" 2 "$(shell_nim_adds)"
shell_restart || fail "the second restart failed"
poll_until 5 "the icon is added again after the restart" grep -q readded=1 "$(out returning)"
check "it had been removed first" grep -q present=0 "$(out returning)"
check_eq "the fixture saw the NIM_ADD again" 3 "$(shell_nim_adds)"
probe click 1013 757 right
poll_until 5 "a right click on the icon in Wine's tray reaches its owner again" \
  grep -q callback=WM_RBUTTONUP "$(out returning)"

# A re-layout shows what was hidden on both taskbars, keeping the windows.
parts=(Shell_TrayWnd/Start=Start Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/MSTaskListWClass
  Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass Shell_SecondaryTrayWnd/Start=Start
  Shell_SecondaryTrayWnd/WorkerW/MSTaskListWClass Shell_SecondaryTrayWnd/ClockButton)
declare -A hwnd=()
for part in "${parts[@]}"; do
  hwnd[$part]=$(probe find "$part") || fail "no $part"
  probe show "${hwnd[$part]}" hide
  check "$part is hidden" not probe visible "${hwnd[$part]}"
done
quick=$(probe find Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass)
probe_bg settings listen 0x1A 60000
poll_until 10 "another process listens for WM_SETTINGCHANGE" grep -q listening "$(out settings)"
shell_relayout || fail "the re-layout command failed"
for part in "${parts[@]}"; do
  check "the re-layout shows $part again" probe visible "${hwnd[$part]}"
  check_eq "$part is the same window" "${hwnd[$part]}" "$(probe find "$part")"
done
check "what was left visible stays visible" probe visible "$quick"
check "the fixture counted the six it showed" grep -q '^relayout shown=6' "$SHELL_LOG"
poll_until 5 "WM_SETTINGCHANGE reaches the other process's top-level window" \
  grep -q 'received .*text="TraySettings"' "$(out settings)"
screenshot relaid >/dev/null

e2e_pass
