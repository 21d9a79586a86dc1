#!/bin/bash
# The real program on a shell that lives: the classic shell restarted (new
# windows, its tray icons gone, "TaskbarCreated" broadcast) gets the tray icon
# back and has its new start button and clock hidden; a re-layout that shows
# every part of the taskbar again has the hidden ones hidden again and leaves
# what the user left visible as the re-layout left it.
source "$(dirname "$0")/lib.sh"
e2e_begin app_shell_restart
source "$E2E_DIR/app_lib.sh"

QUICK_CHAIN=Shell_TrayWnd/ReBarWindow32/ToolbarWindow32
# Not a pipe into grep -q: with pipefail, grep leaving early can fail the writer.
labels_transparent() { contains $'\ntextbkcolor=0xFFFFFFFF\n' $'\n'"$(probe listview "$1")"$'\n'; }

nimbrel_start
check_eq "the program's icon went through the fixture once" 1 "$(shell_nim_adds)"
choose down down right down
poll_until 5 "\"Start button visible\" hides the start button" not probe visible "$START_BUTTON"
choose down down right down down down down
poll_until 5 "\"Tray Clock Visible\" hides the clock" not probe visible "$CLOCK"
check "the labels are transparent" labels_transparent "$ICON_LIST"

# ---- the shell restarts ----
shell_restart || fail "the restart command failed"
new_start=$(probe find Shell_TrayWnd/Button) || fail "no start button after the restart"
new_clock=$(probe find Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass) || fail "no clock after the restart"
new_list=$(probe find "Progman/SHELLDLL_DefView/SysListView32=") || fail "no icon list after the restart"
check "the start button is a new window" test "$new_start" != "$START_BUTTON"
check "the old start button is gone" not probe info "$START_BUTTON"
check "the icon list is a new window" test "$new_list" != "$ICON_LIST"
poll_until 5 "the program adds its icon to the new taskbar" prints 2 shell_nim_adds
poll_until 5 "the icon is back in the tray" icon_shown
poll_until 5 "the new start button is hidden" not probe visible "$new_start"
poll_until 5 "the new clock is hidden" not probe visible "$new_clock"
# A new list view starts with its own colours (CLR_DEFAULT): these are the program's.
poll_until 5 "the label colours reach the new icon list" labels_transparent "$new_list"
check "the quick launch bar, left visible, is visible" probe visible "$(probe find "$QUICK_CHAIN")"
check "the task buttons, left visible, are visible" \
  probe visible "$(probe find Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32)"

# The menu opens from the new icon and acts on the new windows.
choose down down right down
poll_until 5 "\"Start button visible\" from the new icon shows the new start button" \
  probe visible "$new_start"
choose down down right down
poll_until 5 "and hides it again" not probe visible "$new_start"

# ---- the shell lays its taskbar out again ----
quick=$(probe find "$QUICK_CHAIN")
probe show "$quick" hide >/dev/null   # another tool hid it; the user left it visible
shell_relayout || fail "the re-layout command failed"
check "the fixture showed the hidden parts again" grep -q '^relayout shown=[1-9]' "$SHELL_LOG"
poll_until 5 "the start button is hidden again after the re-layout" not probe visible "$new_start"
poll_until 5 "the clock is hidden again after the re-layout" not probe visible "$new_clock"
check "the quick launch bar stays as the re-layout left it (visible)" probe visible "$quick"
screenshot relaid >/dev/null

# ---- Close shows the shell that runs now ----
choose up up
poll_until 10 "\"Close\" ends the program" not nimbrel_running
check "the new start button is shown again" probe visible "$new_start"
check "the new clock is shown again" probe visible "$new_clock"
poll_until 5 "the icon is gone" icon_gone

e2e_pass
