# Sourced by the release scenarios after e2e_begin and app_lib.sh: the
# artifacts of scripts/package.sh and the keys and tools they are read with.
DIST=${NIMBREL_DIST:-$REPO_DIR/build/dist}
VERSION=$(<"$NIMBREL_BUILD/version.txt")
SETUP=$DIST/Nimbrel-$VERSION-setup.exe
[[ -f $SETUP ]] || fail "no $SETUP: run scripts/package.sh first"

UNINSTALL_PARENT='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
UNINSTALL_KEY="$UNINSTALL_PARENT\\Nimbrel"
SETTINGS_PARENT='HKCU\Software\Quillaro'
SETTINGS_KEY="$SETTINGS_PARENT\\Nimbrel! 2000"

key_exists() { wine_tool reg query "$1" >/dev/null 2>&1 </dev/null; }
win_env() { wine_tool cmd /c "echo %$1%" 2>/dev/null </dev/null | tr -d '\r'; }
unix_path() { wine_tool winepath -u "$1" 2>/dev/null </dev/null; }
sorted_words() { LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }
WEB_ADDRESS=$(sed -n 's/.*kMakerWebAddress\[\] = "\(.*\)";/\1/p' "$REPO_DIR/app/Unit1.h")
[[ -n $WEB_ADDRESS ]] || fail "the program's web address is not in app/Unit1.h"

# The per-user install's places as the setup takes them: INSTDIR_WIN (and
# INSTDIR, its Unix path) and the Start menu SHORTCUT.
find_install_places() {
  INSTDIR_WIN="$(win_env LOCALAPPDATA)\\Programs\\Nimbrel"
  INSTDIR=$(unix_path "$INSTDIR_WIN")
  SHORTCUT=$(unix_path "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Nimbrel! 2000.lnk")
  [[ $INSTDIR_WIN == [A-Z]:\\* && -n $INSTDIR && -n $SHORTCUT ]] ||
    fail "the user's folders are unknown ($INSTDIR_WIN)"
}

# The install in INSTDIR_WIN as the setup of $VERSION leaves it: its four
# files, the shortcut to its exe, and one Uninstall entry of the program
# with every value the setup writes, its size that of the files.
check_install() {
  local exe="$INSTDIR_WIN\\Nimbrel.exe" uninstaller="$INSTDIR_WIN\\uninstall.exe"
  check_eq "the install folder holds its four files" \
    "LICENSE.txt Nimbrel.exe README.txt uninstall.exe" "$(ls "$INSTDIR" | sorted_words)"
  check "the Start menu shortcut exists" test -f "$SHORTCUT"
  check "and points at the installed exe" grep -qaF "$exe" "$SHORTCUT"
  reg_export "$UNINSTALL_PARENT" "$E2E_RUN/uninstall-all.reg" || fail "no Uninstall key"
  check_eq "one Uninstall entry of the program" 1 \
    "$(iconv -f UTF-16LE -t UTF-8 "$E2E_RUN/uninstall-all.reg" | grep -c '"DisplayName"="Nimbrel! 2000"' || true)"
  reg_export "$UNINSTALL_KEY" "$E2E_RUN/uninstall-entry.reg" || fail "no Uninstall entry"
  local value want
  while IFS='|' read -r value want; do
    check_eq "the Uninstall entry's $value" "$want" "$(reg_text_in "$E2E_RUN/uninstall-entry.reg" "$value")"
  done <<END
DisplayName|Nimbrel! 2000
DisplayVersion|$VERSION
Publisher|Quillaro
URLInfoAbout|$WEB_ADDRESS
DisplayIcon|$exe
InstallLocation|$INSTDIR_WIN
UninstallString|"$uninstaller"
QuietUninstallString|"$uninstaller" /S
END
  for value in NoModify NoRepair; do
    check_eq "the Uninstall entry's $value" 1 "$(($(reg_query "$UNINSTALL_KEY" $value)))"
  done
  local size_kib files_kib
  size_kib=$(($(reg_query "$UNINSTALL_KEY" EstimatedSize)))
  files_kib=$(($(cat "$INSTDIR"/* | wc -c) / 1024))
  check "EstimatedSize ($size_kib KiB) is the installed files' size ($files_kib KiB)" \
    test "$size_kib" -ge $((files_kib - 4)) -a "$size_kib" -le $((files_kib + 4))
}
