#!/bin/bash
# The footprint benchmark: Nimbrel.exe against the least possible tray program
# (tools/least-tray), both x86_64, started alternately under Wine on the
# classic-shell desktop. It is a benchmark, not a test: it prints figures and
# judges nothing by its exit code.
#
# usage: scripts/bench.sh [runs]     (default 7 starts of each, after one warm-up each)
#
# For each start tools/tray-bench measures, from another Windows process:
#   start to icon   CreateProcess until Wine's taskbar holds the new icon
#   peak working set  PeakWorkingSetSize (GetProcessMemoryInfo) once the
#                   program waits for input; under Wine that is the VmHWM of
#                   the program's Linux process, as Wine's server reads it
#   DLLs at start   EnumProcessModules at the same moment
# The last line holds the ratios.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-7}
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/bench.sh [runs]" >&2; exit 2; }

echo "=== building (win64 and win32: -Os, sections collected, stripped)"
"$ROOT/scripts/build.sh" win64 win32 || exit 1

export NIMBREL_BUILD="$ROOT/build/win64"
export E2E_TIMEOUT=0   # as long as the runs take
E2E_RERUN_HINT="scripts/bench.sh $RUNS"
source "$ROOT/tests/e2e/lib.sh"
e2e_begin bench

BENCH_EXE="$NIMBREL_BUILD/tools/tray-bench/tray-bench.exe"
LEAST_EXE="$NIMBREL_BUILD/tools/least-tray/least-tray.exe"
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
WIN32_EXE="$ROOT/build/win32/app/Nimbrel.exe"

# measure <exe> <class of the window that closes it>: sets MS, WS and DLLS.
measure() {
  local out
  out=$(wine "$BENCH_EXE" start "$1" "$2" 2>>"$E2E_RUN/tray-bench.err" </dev/null | tr -d '\r')
  [[ $out == icon_ms=* ]] || fail "tray-bench on $(basename "$1"): ${out:-no output (see $E2E_RUN/tray-bench.err)}"
  MS=$(sed 's/.*icon_ms=\([0-9.]*\).*/\1/' <<<"$out")
  WS=$(sed 's/.*peak_ws=\([0-9]*\).*/\1/' <<<"$out")
  DLLS=$(sed 's/.*modules=//' <<<"$out")
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }

least_ms=() least_ws=() nimbrel_ms=() nimbrel_ws=()
echo "=== warm-up: one start of each, not counted"
measure "$LEAST_EXE" LeastTray
measure "$NIMBREL_EXE" TForm

for ((i = 1; i <= RUNS; i++)); do
  # Alternate which goes first, so neither always finds the caches the other left.
  order=(least nimbrel)
  ((i % 2)) || order=(nimbrel least)
  line="  [$i/$RUNS]"
  for who in "${order[@]}"; do
    if [[ $who == least ]]; then
      measure "$LEAST_EXE" LeastTray
      least_ms+=("$MS") least_ws+=("$WS") least_dlls=$DLLS
      line+="  least-tray $MS ms $(mb "$WS")"
    else
      measure "$NIMBREL_EXE" TForm
      nimbrel_ms+=("$MS") nimbrel_ws+=("$WS") nimbrel_dlls=$DLLS
      line+="  Nimbrel $MS ms $(mb "$WS")"
    fi
  done
  echo "$line"
done

lm=$(printf '%s\n' "${least_ms[@]}" | median)
nm=$(printf '%s\n' "${nimbrel_ms[@]}" | median)
lw=$(printf '%s\n' "${least_ws[@]}" | median)
nw=$(printf '%s\n' "${nimbrel_ws[@]}" | median)
size() { stat -c %s "$1"; }
dll_list() { tr ',' '\n' <<<"$1" | grep -v '\.exe$' | sort; }
extra=$(comm -13 <(dll_list "$least_dlls") <(dll_list "$nimbrel_dlls") | paste -sd' ')

echo
echo "=== medians of $RUNS starts each (Wine $(wine --version 2>/dev/null | tr -d '\r'), $(nproc) cores, load average now $(cut -d' ' -f1-3 /proc/loadavg))"
printf '  %-22s %10s %12s %12s\n' "" "to icon" "peak WS" "exe bytes"
printf '  %-22s %7.1f ms %12s %12s\n' "least-tray.exe" "$lm" "$(mb "$lw")" "$(size "$LEAST_EXE")"
printf '  %-22s %7.1f ms %12s %12s\n' "Nimbrel.exe x86_64" "$nm" "$(mb "$nw")" "$(size "$NIMBREL_EXE")"
[[ -f $WIN32_EXE ]] && printf '  %-22s %10s %12s %12s\n' "Nimbrel.exe i686" "-" "-" "$(size "$WIN32_EXE")"
echo "  DLLs at start, least-tray: ${least_dlls//,/ }"
echo "  DLLs at start, Nimbrel:    ${nimbrel_dlls//,/ }"
echo "  Nimbrel loads beyond the floor: ${extra:-nothing}"
e2e_pass >/dev/null
awk -v lm="$lm" -v nm="$nm" -v lw="$lw" -v nw="$nw" -v s64="$(size "$NIMBREL_EXE")" \
  -v s32="$( [[ -f $WIN32_EXE ]] && size "$WIN32_EXE" || echo 0)" 'BEGIN {
  printf "ratios: start-to-icon %.2f (target <= 1.10), peak working set %.2f (target <= 1.25); Nimbrel.exe x86_64 %d bytes (target <= 250000), i686 %d bytes\n",
    nm / lm, nw / lw, s64, s32 }'
