#!/bin/bash
# Runs every Wine scenario of build/win64 many times, round after round, to
# find the ones that fail now and then; optionally while two builds load the
# machine. A failure here is a fault to find: its logs are kept for that.
#
# usage: scripts/stress.sh [-n ROUNDS] [--load] [-j JOBS] [-R REGEX]
#   -n ROUNDS  how many times each scenario runs (default 20)
#   --load     meanwhile rebuild, from scratch and over and over, the host
#              build and the win32 build in temp dirs (one compile job each)
#   -j JOBS    scenarios of a round run this many at once (default 1); each
#              has its own display and prefix, so this only adds load
#   -R REGEX   only the scenarios whose test name matches (e.g. -R ui_backend)
#
# Needs the win64 build and the release (scripts/package.sh makes both; the
# installer scenario installs the release). Writes to
# build/win64/stress/<date>/: summary.txt, the load builds' logs, and for each
# failed run failures/<scenario>.<round>/ with CTest's output and the
# scenario's own run dir (logs, screenshots, the failure picture).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/win64

usage() { sed -n '5,12s/^# \{0,1\}//p' "$0"; }

rounds=20 load=0 jobs=1 filter=.
while (($#)); do
  case $1 in
    -n) rounds=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --load) load=1; shift ;;
    -j) jobs=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    -R) filter=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "stress: -n wants a positive count, not '$rounds'" >&2; exit 2; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "stress: -j wants a positive count, not '$jobs'" >&2; exit 2; }
[[ -f $BUILD/CTestTestfile.cmake && -d $ROOT/build/dist ]] ||
  { echo "stress: build and package first: scripts/package.sh" >&2; exit 2; }

mapfile -t tests < <(ctest --test-dir "$BUILD" -N -L e2e -R "$filter" | sed -n 's/^ *Test *#[0-9]*: //p')
((${#tests[@]})) || { echo "stress: no scenario matches '$filter'" >&2; exit 2; }

OUT=$BUILD/stress/$(date +%Y%m%d-%H%M%S)
mkdir -p "$OUT/failures"

# ---------------------------------------------------------------- load

load_names=() load_pids=() load_dirs=()

# Rebuilds one build from scratch in a temp dir until stopped. Each loop is
# a process group of its own, so stopping it also stops its compilers.
start_load() {
  local name=$1 dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-stress-$name.XXXXXX")
  setsid bash -c '
    dir=$1 name=$2 root=$3 log=$4 count=$5 n=0
    echo 0 >"$count"
    while true; do
      rm -rf "${dir:?}/$name"
      if ! NIMBREL_BUILD_ROOT=$dir NIMBREL_JOBS=1 "$root/scripts/build.sh" "$name" >"$log" 2>&1; then
        echo failed >>"$count"
        exit 1
      fi
      echo $((++n)) >"$count"
    done' _ "$dir" "$name" "$ROOT" "$OUT/load-$name.log" "$OUT/load-$name.count" </dev/null >/dev/null 2>&1 &
  load_names+=("$name") load_pids+=($!) load_dirs+=("$dir")
}

# "host 2 win32 1": the builds each load loop has finished so far.
load_state() {
  local i s=""
  for i in "${!load_names[@]}"; do
    s+="${s:+ }${load_names[$i]} $(tr '\n' ' ' <"$OUT/load-${load_names[$i]}.count" 2>/dev/null | sed 's/ $//')"
  done
  printf '%s' "$s"
}

stop_load() {
  local i
  for i in "${!load_pids[@]}"; do
    kill -TERM -- "-${load_pids[$i]}" 2>/dev/null
    wait "${load_pids[$i]}" 2>/dev/null
    rm -rf "${load_dirs[$i]}"
  done
  load_pids=()
}
trap stop_load EXIT

if ((load)); then
  start_load host
  start_load win32
fi

# ---------------------------------------------------------------- runs

# The scenarios make their Wine prefixes under TMPDIR: under this one, the
# sessions of an interrupted round can be found and ended.
SESSIONS=$OUT/sessions
mkdir -p "$SESSIONS"
# Every process of such a session (wineserver, services, the programs) goes:
# `wineserver -k` can miss a session that is still coming up.
end_sessions() {
  local pid
  for pid in $(pgrep -u "$(id -u)" .); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qF "WINEPREFIX=$SESSIONS/" &&
      kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "${SESSIONS:?}"/*
}

declare -A failed=() runs=() slowest=()
interrupted=0
trap 'interrupted=1' INT TERM

total=$((rounds * ${#tests[@]})) done_runs=0
printf 'stress: %d scenarios x %d rounds, %d at once%s; output in %s\n' "${#tests[@]}" "$rounds" "$jobs" \
  "$( ((load)) && printf ', loaded by host and win32 builds')" "$OUT"
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
for ((round = 1; round <= rounds && !interrupted; round++)); do
  log="$OUT/current.log"
  # One CTest run per round; its result lines say what passed, and a failed
  # scenario's run dir survives until the next round runs it again.
  # In a session of its own and waited for in the background, so that an
  # interrupt reaches this script at once and stops every running scenario
  # rather than leaving them orphaned.
  E2E_XVFB=1 TMPDIR=$SESSIONS setsid ctest --test-dir "$BUILD" -j "$jobs" -R "$regex" \
    --output-on-failure >"$log" 2>&1 &
  ctest_pid=$!
  wait "$ctest_pid"
  if ((interrupted)); then
    kill -TERM -- "-$ctest_pid" 2>/dev/null
    wait "$ctest_pid" 2>/dev/null
    # CTest kills the scenarios before their cleanup runs, and a Wine
    # session lives on detached from them: end every one this round made.
    end_sessions
    break
  fi
  for t in "${tests[@]}"; do
    line=$(grep -E "Test +#[0-9]+: $t \.+" "$log" | head -n1)
    secs=$(sed -nE 's/.* ([0-9]+)\.[0-9]+ sec$/\1/p' <<<"$line")
    [[ -n $line ]] || secs=0
    runs[$t]=$((${runs[$t]:-0} + 1))
    ((secs > ${slowest[$t]:-0})) && slowest[$t]=$secs
    if [[ $line =~ \ Passed\  ]]; then
      result=PASS
    else
      result=FAIL
      failed[$t]=$((${failed[$t]:-0} + 1))
      keep="$OUT/failures/$t.$round"
      mkdir -p "$keep"
      cp "$log" "$keep/ctest.log"
      run_dir="$BUILD/e2e/runs/${t#e2e_}"
      [[ -d $run_dir ]] && cp -a "$run_dir" "$keep/run"
      result+=" (kept in failures/$t.$round: $(grep -m1 "FAILED - scenario ${t#e2e_}:" "$log" | sed 's/.*FAILED - //' | cut -c1-120))"
    fi
    printf '[%d/%d] round %d/%d  %-24s %3ds  %s%s\n' "$((++done_runs))" "$total" "$round" "$rounds" \
      "$t" "$secs" "$result" "$( ((load)) && printf '  [load built: %s]' "$(load_state)")"
  done
done
rm -f "$OUT/current.log"
rmdir "$SESSIONS" 2>/dev/null

# ---------------------------------------------------------------- table

any=0
for t in "${tests[@]}"; do ((${failed[$t]:-0})) && any=1; done
{
  printf '\n%-24s %5s %7s %9s\n' scenario runs failed slowest_s
  for t in "${tests[@]}"; do
    printf '%-24s %5d %7d %9d\n' "$t" "${runs[$t]:-0}" "${failed[$t]:-0}" "${slowest[$t]:-0}"
  done
  ((load)) && printf '\nload builds finished: %s\n' "$(load_state)"
  ((interrupted)) && printf '\ninterrupted after %d of %d runs\n' "$done_runs" "$total"
  ((any)) && printf '\nlogs of the failed runs: %s/failures/\n' "$OUT"
} | tee "$OUT/summary.txt"

((!any && !interrupted))
