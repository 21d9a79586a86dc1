#!/bin/bash
# The real TOstrelinAutostart run from a folder whose name has spaces and
# non-ASCII letters: the Run value "Nimbrel!" holds that exe's exact quoted
# path, is renamed with appName, and moves to the machine and back with Global.
source "$(dirname "$0")/lib.sh"
e2e_begin autostart

run_cu='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
once_cu='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce'
run_lm='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
once_lm='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce'

present() { reg_query "$1" "$2" >/dev/null; }
get() { driver_cmd auto get "OstrelinAutostart1.$1"; }
set_() { driver_cmd auto set "OstrelinAutostart1.$1" "${@:2}" >/dev/null; }

dir_win='C:\Program Files\Überwachung Прогр'
dir_unix="$WINEPREFIX/drive_c/Program Files/Überwachung Прогр"
mkdir -p "$dir_unix"
cp "$DRIVERS_DIR/components_driver.exe" "$dir_unix/driver.exe"
exe_win="$dir_win\\driver.exe"
want="\"$exe_win\""

check "no entry to begin with" not present "$run_cu" 'Nimbrel!'
driver_start auto "$exe_win"
check_eq "the backend reports the exe's full path" "$exe_win" "$(driver_cmd auto module)"
check_eq "appName starts from the application title" "appName=Nimbrel! 2000#Autostart" "$(get appName)"
set_ appName 'Nimbrel!'

# The first update of a run keeps what is there: nothing, so nothing is written.
set_ autostart true
check "the first update of the run writes no new entry" not present "$run_cu" 'Nimbrel!'
set_ autostart true
check_eq "autostart True writes the exact quoted path" "$want" "$(reg_text "$run_cu" 'Nimbrel!')"
check "as REG_SZ" bash -c "wine_tool reg query '$run_cu' /v 'Nimbrel!' </dev/null | grep -q 'REG_SZ'"
check_eq "autostart reads True" "autostart=true" "$(get autostart)"

set_ appName 'Nimbrel Zwei'
check_eq "a rename writes the new name" "$want" "$(reg_text "$run_cu" 'Nimbrel Zwei')"
check "and removes the old one" not present "$run_cu" 'Nimbrel!'
set_ appName 'NIMBREL ZWEI'
check_eq "a change of a-z case only is no rename" "appName=Nimbrel Zwei" "$(get appName)"
set_ appName 'Nimbrel!'
check_eq "renamed back" "$want" "$(reg_text "$run_cu" 'Nimbrel!')"
check "the other name is gone" not present "$run_cu" 'Nimbrel Zwei'

set_ StartNextLogon true
check_eq "StartNextLogon writes RunOnce" "$want" "$(reg_text "$once_cu" 'Nimbrel!')"

set_ Global true
check_eq "Global True" "Global=true" "$(get Global)"
check_eq "the Run entry moved to the machine" "$want" "$(reg_text "$run_lm" 'Nimbrel!')"
check_eq "the RunOnce entry moved to the machine" "$want" "$(reg_text "$once_lm" 'Nimbrel!')"
check "no Run entry left for the user" not present "$run_cu" 'Nimbrel!'
check "no RunOnce entry left for the user" not present "$once_cu" 'Nimbrel!'
check "the write test key is gone again" not bash -c "wine_tool reg query 'HKLM\\Software\\Ostrelin\\test' </dev/null >/dev/null 2>&1"
check_eq "autostart now reads the machine's entry" "autostart=true" "$(get autostart)"

set_ Global false
check_eq "Global False" "Global=false" "$(get Global)"
check_eq "the Run entry is back with the user" "$want" "$(reg_text "$run_cu" 'Nimbrel!')"
check_eq "the RunOnce entry is back with the user" "$want" "$(reg_text "$once_cu" 'Nimbrel!')"
check "none left on the machine (Run)" not present "$run_lm" 'Nimbrel!'
check "none left on the machine (RunOnce)" not present "$once_lm" 'Nimbrel!'

set_ StartNextLogon false
check "StartNextLogon False removes the RunOnce entry" not present "$once_cu" 'Nimbrel!'

# A value of the wrong type is an error the caller sees, with the exact text.
wine_tool reg add "$run_cu" /v 'Nimbrel!' /t REG_DWORD /d 7 /f >/dev/null 2>&1 </dev/null
err=$(driver_cmd auto get OstrelinAutostart1.autostart 2>&1 >/dev/null || true)
check_eq "a DWORD value cannot be read as the entry" \
  "auto: error Invalid data type for 'Nimbrel!'" "$err"
set_ autostart false
check "autostart False removes the entry" not present "$run_cu" 'Nimbrel!'

# A path longer than MAX_PATH is written whole, not cut at 260 characters.
seg='Ein sehr langer Ordnername mit Überlänge und Прогр'
long_rel="$seg/$seg/$seg/$seg/$seg/$seg"
mkdir -p "$WINEPREFIX/drive_c/$long_rel"
cp "$DRIVERS_DIR/components_driver.exe" "$WINEPREFIX/drive_c/$long_rel/driver.exe"
long_win='C:\'"${long_rel//\//\\}"'\driver.exe'
((${#long_win} > 260)) || fail "the long path is only ${#long_win} characters"
driver_start long "$long_win"
driver_cmd long set OstrelinAutostart1.appName 'Nimbrel!' >/dev/null
driver_cmd long set OstrelinAutostart1.autostart false >/dev/null  # the run's first update
driver_cmd long set OstrelinAutostart1.autostart true >/dev/null
check_eq "a ${#long_win}-character path is written whole" "\"$long_win\"" \
  "$(reg_text "$run_cu" 'Nimbrel!')"
driver_cmd long set OstrelinAutostart1.autostart false >/dev/null

e2e_pass
