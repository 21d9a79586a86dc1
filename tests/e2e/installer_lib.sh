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
