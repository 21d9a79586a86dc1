#!/bin/bash
# The two settings Windows keeps rather than the program, with the real
# Nimbrel.exe, read back with Wine's reg: (1) on a fresh profile (Wine's
# lnkfile holds IsShortcut) "Show arrows" starts ticked and `--status` says
# arrows=on, `--arrows off` really removes the value, and a stored mark the
# registry no longer agrees with is left to the registry; (2) a locked Run
# key and a locked HKCR\lnkfile (deny_writes): the command exits 1 and says
# what was refused and where, `--status` says what the registry holds, the
# menu asks nothing and the close stores what the registry holds.
source "$(dirname "$0")/lib.sh"
e2e_begin registry_settings
source "$E2E_DIR/app_lib.sh"

lnk='HKCR\lnkfile'
settings='HKCU\Software\Quillaro\Nimbrel! 2000'
has_arrow() { reg_query "$lnk" IsShortcut >/dev/null; }
has_run_entry() { reg_query "$RUN_KEY" 'Nimbrel!' >/dev/null; }
stored() { reg_query "$settings" "$1"; }
status_of() { nimbrel_cmd --status && grep "^$1=" <<<"$CMD_OUT"; }
show_arrows() { choose down right down down down; }   # Icon Manager > Show arrows
enabled() { choose up up up right; }                   # Autorun > Enabled

close_program() {
  nimbrel_cmd --close
  check_eq "--close exits 0 ($1)" 0 "$CMD_RC"
  poll_until 10 "the program ends ($1)" not nimbrel_running
}

# ---- (1) the arrows on a fresh profile ----
check "Wine's lnkfile holds IsShortcut: the arrows are shown" has_arrow
check "nothing is stored yet" not stored ShowArrows1_Checked
nimbrel_start
check_eq "--status says what the registry holds" "arrows=on" "$(status_of arrows)"
check "the start left IsShortcut alone" has_arrow
close_program "fresh profile"
check_eq "the close stored the mark ticked" True "$(stored ShowArrows1_Checked)"

nimbrel_start
nimbrel_cmd --arrows off
check_eq "--arrows off exits 0" 0 "$CMD_RC"
check "--arrows off removed IsShortcut" not has_arrow
check_eq "and --status says so" "arrows=off" "$(status_of arrows)"
nimbrel_cmd --arrows on
check_eq "--arrows on exits 0" 0 "$CMD_RC"
check_eq "--arrows on wrote an empty IsShortcut" "" "$(reg_query "$lnk" IsShortcut)"
# The mark followed: a click asks for the other.
show_arrows
poll_until 5 "\"Show arrows\" after --arrows on hides them" not has_arrow
# Another tool shows them again while the program runs: the menu opened next
# is ticked, so its click hides them once more.
wine_tool reg add "$lnk" /v IsShortcut /t REG_SZ /d "" /f >/dev/null 2>&1 </dev/null
check "another tool wrote IsShortcut back" has_arrow
show_arrows
poll_until 5 "\"Show arrows\" after the other tool's change hides them again" not has_arrow
close_program "arrows hidden"
check_eq "the close stored the mark unticked" False "$(stored ShowArrows1_Checked)"

# Another tool shows the arrows again while the program is not running.
wine_tool reg add "$lnk" /v IsShortcut /t REG_SZ /d "" /f >/dev/null 2>&1 </dev/null
nimbrel_start
check "a stored unticked mark leaves the registry alone at start" has_arrow
check_eq "--status says what the registry holds" "arrows=on" "$(status_of arrows)"
show_arrows
poll_until 5 "the mark was ticked: \"Show arrows\" hides them" not has_arrow
show_arrows
poll_until 5 "and shows them again" has_arrow

# ---- (2) keys Windows refuses to write ----
# The Run key: an entry refused, then (unlocked, written, locked again) a
# removal refused.
wine_tool reg add "$RUN_KEY" /f >/dev/null 2>&1 </dev/null   # there, as on Windows
check "the user's Run key refuses writes" \
  wine "$DRIVERS_DIR/deny_writes.exe" 'Software\Microsoft\Windows\CurrentVersion\Run'
nimbrel_cmd --autostart on
check_eq "a refused --autostart on exits 1" 1 "$CMD_RC"
check_eq "and says what was refused and where" \
  "Nimbrel.exe: Windows refused to turn autostart on: the value 'Nimbrel!' under HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run could not be written." \
  "$CMD_ERR"
check_eq "nothing on standard output" "" "$CMD_OUT"
check "no entry was written" not has_run_entry
check_eq "--status says what the registry holds" "autostart=off" "$(status_of autostart)"
check "no box in the running copy" not probe wait "#32770" - 1000
enabled
check "\"Enabled\" on the locked key asks nothing" not probe wait "#32770" - 1000
check "and writes nothing" not has_run_entry
check "the Run key takes writes again" \
  wine "$DRIVERS_DIR/deny_writes.exe" --allow 'Software\Microsoft\Windows\CurrentVersion\Run'
nimbrel_cmd --autostart on
check_eq "--autostart on exits 0" 0 "$CMD_RC"
check "and writes the entry" has_run_entry
check "the Run key refuses writes again" \
  wine "$DRIVERS_DIR/deny_writes.exe" 'Software\Microsoft\Windows\CurrentVersion\Run'
nimbrel_cmd --autostart off
check_eq "a refused --autostart off exits 1" 1 "$CMD_RC"
check "and names the key" contains "'Nimbrel!' under HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run could not be removed." "$CMD_ERR"
check "the entry stays" has_run_entry
check_eq "--status reads the entry in the locked key" "autostart=on" "$(status_of autostart)"

# HKCR\lnkfile, with the arrows shown.
check "HKCR\\lnkfile refuses writes" wine "$DRIVERS_DIR/deny_writes.exe" "$lnk"
nimbrel_cmd --arrows off
check_eq "a refused --arrows off exits 1" 1 "$CMD_RC"
check_eq "and says what was refused and where" \
  "Nimbrel.exe: Windows refused to hide the arrows on shortcut icons: the value 'IsShortcut' under HKEY_CLASSES_ROOT\\lnkfile could not be removed." \
  "$CMD_ERR"
check "IsShortcut stays" has_arrow
check_eq "--status says what the registry holds" "arrows=on" "$(status_of arrows)"
show_arrows
check "\"Show arrows\" on the locked key asks nothing (Wine's token is elevated already)" \
  not probe wait "#32770" - 1000
check "and removes nothing" has_arrow
close_program "keys locked"
check_eq "the close stored the arrows as the registry holds them" True "$(stored ShowArrows1_Checked)"
check_eq "and the autostart entry as the registry holds it" True \
  "$(stored OstrelinAutostart1_autostart)"
check_eq "with Enabled's mark ticked" True "$(stored Enable_Checked)"

e2e_pass
