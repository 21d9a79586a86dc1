#!/bin/bash
# The release as a Windows user takes it home (the artifacts of
# scripts/package.sh in build/dist): the zips and their checksums; the
# silent install into the user's own folders; the installed program writing
# its Run entry; the uninstaller removing everything but the settings, and
# those too with /PURGE; the setup's own Run entry, which the program's next
# start keeps and reports; a folder that cannot be written.
source "$(dirname "$0")/lib.sh"
# A shortcut made under Wine would otherwise also land in this machine's menus.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
e2e_begin installer
source "$E2E_DIR/app_lib.sh"
source "$E2E_DIR/installer_lib.sh"

AUTOSTART_KEYS=(
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
  'HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce'
  'HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
  'HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce'
)

# The machine a PE file is built for: 8664 (x86-64) or 014c (i386).
pe_machine() {
  local pe
  pe=$(od -An -tu4 -j 60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j $((pe + 4)) -N2 "$1" | tr -d ' '
}

# ---- the artifacts ----
for arch in win64:8664 win32:014c; do
  name=${arch%:*}
  zip=$DIST/Nimbrel-$VERSION-$name.zip
  check_eq "the $name zip holds exactly the exe, README.txt and LICENSE.txt" \
    "LICENSE.txt Nimbrel.exe README.txt" "$(unzip -Z1 "$zip" | sorted_words)"
  unzip -q -o "$zip" -d "$E2E_RUN/$name"
  check_eq "the $name zip's exe is built for its machine" "${arch#*:}" \
    "$(pe_machine "$E2E_RUN/$name/Nimbrel.exe")"
done
check "README.txt names the version" grep -qF "Nimbrel! 2000 $VERSION" "$E2E_RUN/win64/README.txt"
check "LICENSE.txt is the MIT licence of the developers" \
  grep -qF "Copyright (c) 2026 the Nimbrel! 2000 developers" "$E2E_RUN/win64/LICENSE.txt"
check_eq "SHA256SUMS lists the three artifacts" \
  "Nimbrel-$VERSION-setup.exe Nimbrel-$VERSION-win32.zip Nimbrel-$VERSION-win64.zip" \
  "$(awk '{ print $2 }' "$DIST/SHA256SUMS" | sorted_words)"
check "their checksums match (sha256sum -c)" bash -c "cd '$DIST' && sha256sum -c SHA256SUMS"

find_install_places
INSTALLED_EXE="$INSTDIR_WIN\\Nimbrel.exe"
UNINSTALLER="$INSTDIR_WIN\\uninstall.exe"

# The visible top-level windows whose title starts with the text (the
# installer's pages add a sub-caption to "<name> Setup").
titled() { probe tree | grep '^hwnd=' | grep 'visible=1' | grep -F "title=\"$1" || true; }
setup_windows() { titled 'Nimbrel! 2000 Setup' | wc -l; }
shown() { [[ -n $(titled "$1") ]]; }

# ---- without /S the installer shows its pages: what the silent run must not ----
wine "$SETUP" >"$E2E_RUN/setup-pages.log" 2>&1 </dev/null &
pages_pid=$!
# Its first page loads the rich edit control: the slowest start here.
poll_until 60 "without /S the installer shows its window" shown 'Nimbrel! 2000 Setup'
kill "$pages_pid"
wait "$pages_pid" || true
poll_until 10 "its window is gone once it is ended" not shown 'Nimbrel! 2000 Setup'

# ---- setup.exe /S ----
wine "$SETUP" /S >"$E2E_RUN/setup.log" 2>&1 </dev/null &
setup_pid=$!
seen=0 end=$((SECONDS + 60))
while kill -0 "$setup_pid" 2>/dev/null; do
  ((SECONDS < end)) || fail "setup.exe /S did not finish within 60s"
  [[ $(setup_windows) == 0 ]] || seen=1
  sleep 0.1
done
rc=0
wait "$setup_pid" || rc=$?
check_eq "setup.exe /S finishes by itself with exit code 0" 0 "$rc"
check_eq "and showed no window meanwhile" 0 "$seen"

check_install
check "the installed exe is the win64 zip's" cmp "$INSTDIR/Nimbrel.exe" "$E2E_RUN/win64/Nimbrel.exe"
check "the installer writes no Run entry unless asked" not reg_query "$RUN_KEY" 'Nimbrel!'

# ---- the installed program ----
EXE=$INSTALLED_EXE
nimbrel_start
choose up up up right   # Autorun > Enabled
poll_until 5 "\"Enabled\" writes the Run entry" reg_query "$RUN_KEY" 'Nimbrel!'
PROGRAM_RUN_VALUE=$(reg_text "$RUN_KEY" 'Nimbrel!')
check_eq "the Run entry is the installed exe's path, quoted" "\"$INSTALLED_EXE\"" "$PROGRAM_RUN_VALUE"
choose up up   # Close
poll_until 10 "\"Close\" ends the program" not nimbrel_running
poll_until 5 "the icon is gone" icon_gone
check "the program stored its settings" key_exists "$SETTINGS_KEY"

# The uninstaller ends a running program with "Nimbrel.exe --close". With no
# instance running, a program that knows the switch answers and ends by
# itself; one that does not starts up as a plain start would, icon and all.
wine "$INSTALLED_EXE" --close >"$E2E_RUN/close-switch.log" 2>&1 </dev/null &
close_pid=$!
end=$((SECONDS + 20))
while kill -0 "$close_pid" 2>/dev/null && ! icon_shown; do
  ((SECONDS < end)) || fail "Nimbrel.exe --close neither ended nor started within 20s"
  sleep 0.1
done
if kill -0 "$close_pid" 2>/dev/null; then
  CLOSE_SWITCH=0
  NIMBREL_PID=$close_pid
  e2e_say "   Nimbrel.exe --close started the program; closing it"
  probe post "$(probe find "TForm=$TITLE")" 0x112 0xF060 0 >/dev/null   # its close box
  poll_until 10 "(the plain start is closed again)" not nimbrel_running
else
  CLOSE_SWITCH=1
  rc=0
  wait "$close_pid" || rc=$?
  e2e_say "   Nimbrel.exe --close with nothing running ended with exit code $rc"
fi

# Autostart values wherever the program may have written them, and one of
# another program that must stay.
for key in "${AUTOSTART_KEYS[@]:1}"; do
  wine_tool reg add "$key" /v 'Nimbrel!' /d "$PROGRAM_RUN_VALUE" /f >/dev/null 2>&1 </dev/null
done
wine_tool reg add "$RUN_KEY" /v 'Other Tool' /d 'C:\other.exe' /f >/dev/null 2>&1 </dev/null

# ---- the silent uninstaller ----
if ((CLOSE_SWITCH)); then
  # A copy that does not close (stopped, it answers neither the asking
  # process nor its window's close): the uninstaller stops, removing nothing,
  # and the program runs on. (_?= keeps it in this process, so its exit code
  # is seen.)
  nimbrel_start
  kill -STOP "$NIMBREL_PID"
  rc=0 began=$SECONDS
  wine "$UNINSTALLER" /S "_?=$INSTDIR_WIN" >"$E2E_RUN/uninstall-stuck.log" 2>&1 </dev/null || rc=$?
  took=$((SECONDS - began))
  kill -CONT "$NIMBREL_PID"
  check_eq "the uninstaller gives up on a program that does not close (exit code 2)" 2 "$rc"
  # The README's "about 15 s": the asking start's 5 s, then 10 s for the window.
  check "having waited for it (${took} s)" test "$took" -ge 13
  check "and leaves the Uninstall entry" key_exists "$UNINSTALL_KEY"
  check "and the program's files" test -f "$INSTDIR/Nimbrel.exe" -a -f "$INSTDIR/uninstall.exe"
  check "and the Run entry" reg_query "$RUN_KEY" 'Nimbrel!'
  check "the program runs on" nimbrel_running
  check_eq "the asking process was ended: one instance is left" 1 \
    "$(probe tree | grep -c '^hwnd=.*class=TApplication')"
  wine "$INSTALLED_EXE" --close >/dev/null 2>&1 </dev/null
  poll_until 10 "the program ends on --close" not nimbrel_running

  nimbrel_start
  choose down down right down   # Desktop options > Start button visible
  poll_until 5 "the running program hides the start button" not probe visible "$START_BUTTON"
  wine "$UNINSTALLER" /S >"$E2E_RUN/uninstall.log" 2>&1 </dev/null
  poll_until 30 "the uninstaller ends the running program" not nimbrel_running
  check "the start button is shown again" probe visible "$START_BUTTON"
  poll_until 5 "the icon is gone" icon_gone
else
  e2e_say "SKIP - the uninstaller ending the running program: Nimbrel.exe --close starts the program instead of closing it (the exe has no command line yet)"
  # What such an exe costs: the uninstaller still comes to an end, and
  # removes nothing while the program runs. (_?= keeps it in this process,
  # so its exit code is seen.)
  nimbrel_start
  rc=0
  wine "$UNINSTALLER" /S "_?=$INSTDIR_WIN" >"$E2E_RUN/uninstall-running.log" 2>&1 </dev/null || rc=$?
  check_eq "the uninstaller gives up on a program it cannot close (exit code 2)" 2 "$rc"
  check "and leaves the Uninstall entry" key_exists "$UNINSTALL_KEY"
  check "and the program's files" test -f "$INSTDIR/Nimbrel.exe" -a -f "$INSTDIR/uninstall.exe"
  check "and the Run entry" reg_query "$RUN_KEY" 'Nimbrel!'
  check_eq "the asking process was ended: one instance is left" 1 \
    "$(probe tree | grep -c '^hwnd=.*class=TApplication')"
  choose up up   # Close
  poll_until 10 "\"Close\" ends the program" not nimbrel_running
  wine "$UNINSTALLER" /S >"$E2E_RUN/uninstall.log" 2>&1 </dev/null
fi
# The uninstaller goes on in a copy of itself; the Uninstall entry goes last.
poll_until 30 "uninstall.exe /S removes the Uninstall entry" not key_exists "$UNINSTALL_KEY"
check "the install folder is gone" test ! -e "$INSTDIR"
check "the Start menu shortcut is gone" test ! -e "$SHORTCUT"
for key in "${AUTOSTART_KEYS[@]}"; do
  check "no \"Nimbrel!\" value is left in ${key%%\\*}\\...\\${key##*\\}" not reg_query "$key" 'Nimbrel!'
done
check_eq "another program's Run value stays" 'C:\other.exe' "$(reg_text "$RUN_KEY" 'Other Tool')"
check "the silent uninstaller keeps the settings" key_exists "$SETTINGS_KEY"

# ---- /AUTOSTART over settings that say "no logon start", and the uninstaller's question ----
# As a run closed with "Enabled" unticked leaves them.
for value in OstrelinAutostart1_autostart Enable_Checked; do
  wine_tool reg add "$SETTINGS_KEY" /v "$value" /d False /f >/dev/null 2>&1 </dev/null
done
rc=0
wine "$SETUP" /S /AUTOSTART >>"$E2E_RUN/setup.log" 2>&1 </dev/null || rc=$?
check_eq "setup.exe /S /AUTOSTART succeeds" 0 "$rc"
check_eq "its Run entry is exactly the one the program writes" "$PROGRAM_RUN_VALUE" \
  "$(reg_text "$RUN_KEY" 'Nimbrel!')"
check_eq "and the program's own setting says the same" True \
  "$(reg_query "$SETTINGS_KEY" OstrelinAutostart1_autostart)"
# The next start keeps the entry, and says so.
EXE=$INSTALLED_EXE
nimbrel_start
check_eq "the start keeps the setup's Run entry" "$PROGRAM_RUN_VALUE" "$(reg_text "$RUN_KEY" 'Nimbrel!')"
check_eq "--status says autostart=on" "autostart=on" \
  "$(wine "$INSTALLED_EXE" --status 2>/dev/null </dev/null | tr -d '\r' | grep '^autostart=')"
wine "$INSTALLED_EXE" --close >/dev/null 2>&1 </dev/null
poll_until 10 "the program ends on --close" not nimbrel_running
check_eq "the close stores autostart on" True "$(reg_query "$SETTINGS_KEY" OstrelinAutostart1_autostart)"
check_eq "with \"Enabled\" ticked" True "$(reg_query "$SETTINGS_KEY" Enable_Checked)"
check "and the Run entry stays" reg_query "$RUN_KEY" 'Nimbrel!'
wine "$UNINSTALLER" >"$E2E_RUN/uninstall-pages.log" 2>&1 </dev/null
poll_until 20 "without /S the uninstaller shows its window" shown 'Nimbrel! 2000 Uninstall'
PAGE=$(titled 'Nimbrel! 2000 Uninstall' | head -n1 | sed 's/^hwnd=\([^ ]*\).*/\1/')
probe button "$PAGE" Uninstall >/dev/null || fail "the uninstaller's page has no Uninstall button"
question() { grep -qF 'text=Keep your Nimbrel! 2000 settings for a later install?' <<<"$(probe msgbox)"; }
poll_until 20 "the uninstaller asks whether to keep the settings" question
probe keys return >/dev/null   # the default answer
poll_until 20 "the uninstaller removes the Uninstall entry" not key_exists "$UNINSTALL_KEY"
check "the default answer keeps the settings" key_exists "$SETTINGS_KEY"
check "the Run entry is gone" not reg_query "$RUN_KEY" 'Nimbrel!'
probe button "$PAGE" Close >/dev/null || fail "the uninstaller's last page has no Close button"
poll_until 10 "the uninstaller's window closes" not shown 'Nimbrel! 2000 Uninstall'

# ---- /PURGE: the settings, and their parent key once nothing else is in it ----
wine_tool reg add "$SETTINGS_PARENT\\Other Program" /v kept /d 1 /f >/dev/null 2>&1 </dev/null
for parent in kept removed; do
  rc=0
  wine "$SETUP" /S >>"$E2E_RUN/setup.log" 2>&1 </dev/null || rc=$?
  check_eq "setup.exe /S succeeds" 0 "$rc"
  wine "$UNINSTALLER" /S /PURGE >>"$E2E_RUN/uninstall.log" 2>&1 </dev/null
  poll_until 30 "uninstall.exe /S /PURGE removes the Uninstall entry" not key_exists "$UNINSTALL_KEY"
  check "and the settings" not key_exists "$SETTINGS_KEY"
  if [[ $parent == kept ]]; then
    check "the maker's key stays while another program's settings are in it" \
      key_exists "$SETTINGS_PARENT\\Other Program"
    wine_tool reg delete "$SETTINGS_PARENT\\Other Program" /f >/dev/null 2>&1 </dev/null
    wine_tool reg add "$SETTINGS_KEY" /v Left /d 1 /f >/dev/null 2>&1 </dev/null
  else
    check "the maker's key goes once it is empty" not key_exists "$SETTINGS_PARENT"
  fi
done

# ---- a folder that cannot be written: an error, and nothing registered ----
touch "$WINEPREFIX/drive_c/blocker"
while IFS='|' read -r folder why; do
  rc=0
  wine "$SETUP" /S "/D=$folder" >>"$E2E_RUN/setup.log" 2>&1 </dev/null || rc=$?
  check_eq "setup.exe /S /D=$folder ($why) fails with exit code 2" 2 "$rc"
  check "and registers no Uninstall entry" not key_exists "$UNINSTALL_KEY"
  check "nor a shortcut" test ! -e "$SHORTCUT"
  check "nor anything in the default folder" test ! -e "$INSTDIR"
done <<'EOF'
Z:\proc\Nimbrel|a folder the system refuses to make
Q:\Nimbrel|a drive that does not exist
C:\blocker\Nimbrel|a file in the way
EOF

e2e_pass
