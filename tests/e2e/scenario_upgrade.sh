#!/bin/bash
# Setup over an installed copy (the artifacts of scripts/package.sh in
# build/dist, and setups of other versions made here): run again while the
# program runs, it closes the program, replaces it, starts it again as it
# was and keeps the settings, the logon start and the shortcut, in the
# folder of the last install; over a newer version (compared as numbers) it
# changes nothing and exits with code 3; a file it cannot write ends it with
# code 2 and the program running again; a copy that does not close stops
# it with code 2 before anything changes.
source "$(dirname "$0")/lib.sh"
# A shortcut made under Wine would otherwise also land in this machine's menus.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
e2e_begin upgrade
source "$E2E_DIR/app_lib.sh"
source "$E2E_DIR/installer_lib.sh"
command -v makensis >/dev/null || fail "makensis is missing (Debian's nsis)"

APP_WINDOW="TApplication=$TITLE"

set_version() {
  wine_tool reg add "$UNINSTALL_KEY" /v DisplayVersion /d "$1" /f >/dev/null 2>&1 </dev/null
}
installed_version() { reg_text "$UNINSTALL_KEY" DisplayVersion; }
app_window() { probe find "$APP_WINDOW"; }
app_windows() { probe tree | grep -c '^hwnd=.*class=TApplication' || true; }
# The icons the program has in the shell's tray: the ones it added, less
# the ones it removed.
tray_icons() {
  echo $(($(grep -c '^tray NIM_ADD .*result=1' "$SHELL_LOG" || true) -
    $(grep -c '^tray NIM_DELETE .*result=1' "$SHELL_LOG" || true)))
}
# What an install would change: the installed files and the Uninstall entry.
install_state() {
  (cd "$INSTDIR" && md5sum ./* && stat -c '%n %y' ./*)
  reg_export "$UNINSTALL_KEY" "$E2E_RUN/state.reg" && iconv -f UTF-16LE -t UTF-8 "$E2E_RUN/state.reg"
}

# setup.exe [args]: runs it to its end (60 s at most), its exit code in
# SETUP_RC; SETUP_SEEN is 1 when it showed a window meanwhile.
run_setup() {
  local exe=$1
  shift
  wine "$exe" "$@" >>"$E2E_RUN/setup.log" 2>&1 </dev/null &
  local pid=$! end=$((SECONDS + 60))
  SETUP_SEEN=0
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < end)) || fail "$(basename "$exe") $* did not finish within 60s"
    [[ -z $(probe tree | grep '^hwnd=' | grep 'visible=1' | grep -F 'title="Nimbrel! 2000 Setup') ]] ||
      SETUP_SEEN=1
    sleep 0.1
  done
  SETUP_RC=0
  wait "$pid" || SETUP_RC=$?
}

# Setups of other versions, as scripts/package.sh makes its own. The old
# one carries a marked exe, so an install of it would show.
unzip -q -o "$DIST/Nimbrel-$VERSION-win64.zip" -d "$E2E_RUN/zip"
ZIP_EXE=$E2E_RUN/zip/Nimbrel.exe
cp "$ZIP_EXE" "$E2E_RUN/old.exe"
printf 'an older build' >>"$E2E_RUN/old.exe"
make_setup() {
  makensis -V1 -INPUTCHARSET UTF8 -DVERSION="$1" -DEXE="$2" \
    -DREADME="$E2E_RUN/zip/README.txt" -DLICENSE="$E2E_RUN/zip/LICENSE.txt" \
    -DOUTFILE="$E2E_RUN/setup-$1.exe" "$REPO_DIR/packaging/Nimbrel.nsi" >>"$E2E_RUN/makensis.log" 2>&1 ||
    fail "makensis could not make a $1 setup (see $E2E_RUN/makensis.log)"
}
make_setup 0.9.0 "$E2E_RUN/old.exe"
make_setup 1.0.9 "$ZIP_EXE"
make_setup 1.0.10 "$ZIP_EXE"

find_install_places

# ---- a copy run from the zip, nothing installed: the installed one takes its place ----
EXE=$(wine_tool winepath -w "$ZIP_EXE" 2>/dev/null </dev/null | tr -d '\r')
nimbrel_start
run_setup "$SETUP" /S
check_eq "setup.exe /S beside a copy run from elsewhere succeeds" 0 "$SETUP_RC"
poll_until 10 "that copy has ended" not nimbrel_running
poll_until 20 "the installed program runs in its place" app_window
check_eq "one instance runs" 1 "$(app_windows)"
rc=0
wine "$INSTDIR_WIN\\Nimbrel.exe" --close >"$E2E_RUN/close.log" 2>&1 </dev/null || rc=$?
check_eq "Nimbrel.exe --close exits 0" 0 "$rc"
poll_until 10 "the program is closed" not app_window
EXE="$INSTDIR_WIN\\Nimbrel.exe"
check_eq "the settings it stored say \"no logon start\"" False \
  "$(reg_query "$SETTINGS_KEY" OstrelinAutostart1_autostart)"

# ---- installed, with the logon start, and running with the start button hidden ----
run_setup "$SETUP" /S /AUTOSTART
check_eq "setup.exe /S /AUTOSTART installs (exit code 0)" 0 "$SETUP_RC"
RUN_VALUE=$(reg_text "$RUN_KEY" 'Nimbrel!')
check_eq "the logon start is the installed exe" "\"$EXE\"" "$RUN_VALUE"
# The exe that runs now, told apart from the setup's by bytes past its end.
printf 'the running build' >>"$INSTDIR/Nimbrel.exe"
nimbrel_start
check_eq "its start keeps the logon start over the stored \"no\"" "$RUN_VALUE" \
  "$(reg_text "$RUN_KEY" 'Nimbrel!')"
check_eq "and --status says autostart=on" "autostart=on" \
  "$(wine "$EXE" --status 2>/dev/null </dev/null | tr -d '\r' | grep '^autostart=')"
rc=0
wine "$EXE" --hide start >"$E2E_RUN/hide.log" 2>&1 </dev/null || rc=$?
check_eq "Nimbrel.exe --hide start exits 0" 0 "$rc"
poll_until 5 "the start button is hidden" not probe visible "$START_BUTTON"
OLD_PID=$(window_field "$(app_window)" pid)
check_eq "one tray icon before the upgrade" 1 "$(tray_icons)"

# ---- the same setup again while the program runs ----
run_setup "$SETUP" /S
check_eq "setup.exe /S over the running program succeeds (exit code 0)" 0 "$SETUP_RC"
check_eq "and showed no window" 0 "$SETUP_SEEN"
poll_until 10 "the program that ran has ended" not nimbrel_running
check "the installed exe is the setup's (the running build is replaced)" cmp "$INSTDIR/Nimbrel.exe" "$ZIP_EXE"
poll_until 20 "the program runs again" app_window
NEW_PID=$(window_field "$(app_window)" pid)
check "in a process of its own" test "$NEW_PID" != "$OLD_PID"
check_eq "one instance runs" 1 "$(app_windows)"
poll_until 20 "its icon is in the tray" icon_shown
poll_until 10 "the start button is hidden again, from the stored settings" not probe visible "$START_BUTTON"
check_eq "one tray icon after the upgrade" 1 "$(tray_icons)"
check "the settings are kept" key_exists "$SETTINGS_KEY"
check_eq "the logon start is kept" "$RUN_VALUE" "$(reg_text "$RUN_KEY" 'Nimbrel!')"
check_eq "and stored as the program's setting" True \
  "$(reg_query "$SETTINGS_KEY" OstrelinAutostart1_autostart)"
# The shortcut, the files and the Uninstall entry, with the new version.
check_install

# ---- an older setup over it: nothing changes, the program runs on ----
BEFORE=$(install_state)
run_setup "$E2E_RUN/setup-0.9.0.exe" /S
check_eq "a 0.9.0 setup /S over $VERSION exits with code 3" 3 "$SETUP_RC"
check_eq "and shows no window" 0 "$SETUP_SEEN"
check "the installed files and the Uninstall entry are unchanged" prints "$BEFORE" install_state
check_eq "the program still runs, the same process" "$NEW_PID" "$(window_field "$(app_window)" pid)"

wine "$E2E_RUN/setup-0.9.0.exe" >>"$E2E_RUN/setup.log" 2>&1 </dev/null &
old_setup=$!
newer_said() { contains "Nimbrel! 2000 $VERSION is installed, a newer version" "$(probe msgbox)"; }
poll_until 30 "without /S it says a newer version is installed" newer_said
probe keys return >/dev/null
poll_until 20 "and ends once that is read" not kill -0 "$old_setup"
rc=0
wait "$old_setup" || rc=$?
check_eq "with exit code 3" 3 "$rc"
check "the installed files and the Uninstall entry are still unchanged" prints "$BEFORE" install_state
check_eq "the program still runs, the same process" "$NEW_PID" "$(window_field "$(app_window)" pid)"

# ---- versions are compared as numbers, part by part ----
rc=0
wine "$EXE" --close >"$E2E_RUN/close.log" 2>&1 </dev/null || rc=$?
check_eq "Nimbrel.exe --close exits 0" 0 "$rc"
poll_until 10 "the program is closed" not app_window
while IFS='|' read -r installed setup want; do
  set_version "$installed"
  run_setup "$E2E_RUN/setup-$setup.exe" /S
  check_eq "setup $setup /S over $installed exits with code $want" "$want" "$SETUP_RC"
  if ((want == 0)); then
    check_eq "and writes its version" "$setup" "$(installed_version)"
  else
    check_eq "and leaves the installed version" "$installed" "$(installed_version)"
  fi
done <<'EOF'
1.0.9|1.0.10|0
1.0.10|1.0.9|3
2.0|1.0.10|3
1.0|1.0.9|0
1.0.9|1.0.9|0
EOF
check_eq "setup starts no program that was not running" 0 "$(app_windows)"

# ---- an upgrade goes where the last install went ----
wine "$INSTDIR_WIN\\uninstall.exe" /S >"$E2E_RUN/uninstall.log" 2>&1 </dev/null
poll_until 30 "uninstall.exe /S removes the Uninstall entry" not key_exists "$UNINSTALL_KEY"
OTHER_WIN='C:\Tools\Nimbrel'
run_setup "$SETUP" /S "/D=$OTHER_WIN"
check_eq "setup.exe /S /D=$OTHER_WIN installs" 0 "$SETUP_RC"
OTHER=$(unix_path "$OTHER_WIN")
touch -d 2001-01-01 "$OTHER/uninstall.exe"
run_setup "$SETUP" /S
check_eq "setup.exe /S without /D= upgrades it" 0 "$SETUP_RC"
check "in its folder" test "$OTHER/uninstall.exe" -nt "$OTHER/README.txt"
check "and makes nothing in the default folder" test ! -e "$INSTDIR"
check_eq "the Uninstall entry keeps its folder" "$OTHER_WIN" "$(reg_text "$UNINSTALL_KEY" InstallLocation)"
INSTDIR=$OTHER INSTDIR_WIN=$OTHER_WIN EXE="$OTHER_WIN\\Nimbrel.exe"

# ---- a file that cannot be written after the close: the program runs again ----
nimbrel_start
OLD_PID=$(window_field "$(app_window)" pid)
rm "$INSTDIR/README.txt"
mkdir "$INSTDIR/README.txt"
set_version 0.9.0  # so that an entry written anew would show
run_setup "$SETUP" /S
check_eq "setup.exe /S that cannot write README.txt fails (exit code 2)" 2 "$SETUP_RC"
check_eq "the Uninstall entry is left as it was" 0.9.0 "$(installed_version)"
poll_until 10 "the program it closed has ended" not nimbrel_running
poll_until 20 "and runs again" app_window
check "in a process of its own" test "$(window_field "$(app_window)" pid)" != "$OLD_PID"
rc=0
wine "$EXE" --close >"$E2E_RUN/close.log" 2>&1 </dev/null || rc=$?
check_eq "Nimbrel.exe --close exits 0" 0 "$rc"
poll_until 10 "the program is closed" not app_window
rmdir "$INSTDIR/README.txt"
cp "$E2E_RUN/zip/README.txt" "$INSTDIR/"

# ---- a running copy that does not close: stopped, nothing changed ----
# An older version installed, which this setup would replace.
set_version 0.9.0
nimbrel_start
# A stopped process answers nothing: neither the asking process nor the
# window's close comes.
kill -STOP "$NIMBREL_PID"
printf 'the running build' >>"$INSTDIR/Nimbrel.exe"
BEFORE=$(install_state)
began=$SECONDS
run_setup "$SETUP" /S
took=$((SECONDS - began))
kill -CONT "$NIMBREL_PID"
check_eq "setup.exe /S gives up on a program that does not close (exit code 2)" 2 "$SETUP_RC"
# The README's "about 15 s": the asking start's 5 s, then 10 s for the window.
check "having waited for it (${took} s)" test "$took" -ge 13
check "the installed files and the Uninstall entry are unchanged" prints "$BEFORE" install_state
check "the program runs on" nimbrel_running
check_eq "the asking process was ended: one instance is left" 1 "$(app_windows)"

e2e_pass
