#!/bin/bash
# DLLs planted beside the exe. A copy of the program in a folder of its own,
# as a download would be, with a wtsapi32.dll and a comdlg32.dll beside it,
# and comctl32.dll and winspool.drv that (Wine's) comdlg32 imports, all of
# them noting every process that loads them (drivers/plant_dll.cpp). Windows
# looks in the exe's folder first for such a DLL; Wine prefers its own
# builtin copies, so the runs from that folder ask for the native ones first.
# A program that names them bare loads the planted copies, and one that loads
# comdlg32 by its path alone the planted imports; this one, through its
# start, the colour dialog and its close, loads none.
source "$(dirname "$0")/lib.sh"
e2e_begin dll_plant
source "$E2E_DIR/app_lib.sh"

DOWNLOADS=$E2E_RUN/Downloads
MARKS=$E2E_RUN/marks
mkdir -p "$DOWNLOADS" "$MARKS"
cp "$EXE" "$DOWNLOADS/Nimbrel.exe"
cp "$DRIVERS_DIR/plant_control.exe" "$DOWNLOADS/"
for name in wtsapi32.dll comdlg32.dll comctl32.dll winspool.drv; do
  cp "$DRIVERS_DIR/plant_dll.dll" "$DOWNLOADS/$name"
done
EXE=$DOWNLOADS/Nimbrel.exe
export PLANT_MARKS="Z:${MARKS//\//\\}"
# For the runs from the download folder only: the fixture and probe keep Wine's choice.
PLANTED="$WINEDLLOVERRIDES;wtsapi32,comdlg32,comctl32,winspool.drv=n,b"

# The planted DLLs a program loaded, as "comdlg32.dll wtsapi32.dll" (nothing: none).
marks_of() {
  [[ -f $MARKS/$1.txt ]] || return 0
  tr -d '\r' <"$MARKS/$1.txt" | tr 'A-Z' 'a-z' | sort -u | paste -sd ' '
}
# control <mode>: plant_control run from the download folder on both names.
control() {
  rm -f "$MARKS/plant_control.exe.txt"
  WINEDLLOVERRIDES=$PLANTED wine "$DOWNLOADS/plant_control.exe" "$1" wtsapi32.dll comdlg32.dll \
    2>>"$E2E_RUN/plant_control.err" </dev/null | tr -d '\r' | tee "$E2E_RUN/control-$1.out"
}
# Both names loaded, from the system folder.
from_system() { [[ $(grep -ci '^loaded [a-z0-9]*\.dll c:\\windows\\system32\\' <<<"$1") == 2 ]]; }

# ---- the plant works: a bare name finds it beside the exe ----
out=$(control bare)
check_eq "a program that names them bare loads both planted DLLs" \
  "comdlg32.dll wtsapi32.dll" "$(marks_of plant_control.exe)"
check "the planted copies are the ones beside the exe" \
  test "$(grep -ciF "\\Downloads\\" <<<"$out")" = 2
out=$(control path)
check_eq "loaded by the system path alone, comdlg32 takes the planted imports" \
  "comctl32.dll winspool.drv" "$(marks_of plant_control.exe)"
check "loaded by the system path alone, both load from there" from_system "$out"

# ---- each defence on its own ----
out=$(control limited)
check_eq "with the search kept to the system folder, a bare name finds no planted DLL" \
  "" "$(marks_of plant_control.exe)"
check "with the search kept to the system folder, both load from there" from_system "$out"
out=$(control system)
check_eq "loaded by the backend's system path, no planted DLL is loaded" "" \
  "$(marks_of plant_control.exe)"
check "loaded by the backend's system path, both load from there" from_system "$out"
# Every call of the backend that loads a DLL, with no search limit to cover for it.
out=$(control backend)
check_eq "the backend's session and colour calls load no planted DLL" \
  "" "$(marks_of plant_control.exe)"
check "the backend's session and colour calls load both from the system folder" \
  from_system "$out"

# ---- the program from the download folder ----
WINEDLLOVERRIDES=$PLANTED nimbrel_start
# The menu answers once the start is done (the session notifications included).
open_menu
check_eq "its start loads no planted DLL" "" "$(marks_of Nimbrel.exe)"
probe keys down right return >/dev/null
DIALOG=$(probe wait "#32770" "Color" 5000) || DIALOG=""
check_eq "\"Text color\" loads no planted DLL" "" "$(marks_of Nimbrel.exe)"
[[ -n $DIALOG ]] || fail "\"Text color\" opened no colour dialog"
e2e_say "ok - \"Text color\" opens the colour dialog"
probe keys escape >/dev/null
poll_until 5 "Escape closes the colour dialog" probe gone "#32770" "Color" 100
choose up up
poll_until 10 "\"Close\" ends the program" not nimbrel_running
check_eq "from its start to its end it loaded no planted DLL" "" "$(marks_of Nimbrel.exe)"

e2e_pass
