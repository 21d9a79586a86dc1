#!/bin/bash
# Installs what is missing, builds the win64 build and runs the program on a
# Wine virtual desktop with the classic shell.
#   with a display:  interactive; Ctrl-C (or closing the desktop) ends the Wine session
#   without one (or --tour / --headless):  a scripted tour under Xvfb, screenshots in out/tour/
set -euo pipefail
cd "$(dirname "$0")"

headless=0
[[ ${1:-} == --tour || ${1:-} == --headless || -z ${DISPLAY:-} ]] && headless=1

scripts/deps.sh </dev/null
scripts/build.sh win64

if ((headless)); then
  exec bash scripts/tour.sh
fi

export E2E_PREFIX_DIR=$PWD/build/win64/run/prefix   # the program's settings stay between runs
export E2E_RERUN_HINT="./run.sh"
export E2E_TIMEOUT=0   # interactive: no time limit
source tests/e2e/lib.sh
e2e_begin run
trap 'E2E_PASSED=1; e2e_say "ending the Wine session"; exit 0' INT TERM

app=$(nimbrel_exe || true)
if [[ -n $app ]]; then
  e2e_say "starting $app"
  wine "$app" >"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
else
  e2e_say "Nimbrel.exe is not built yet: only the classic shell is started."
fi
e2e_say "The Wine desktop is open on $DISPLAY. Press Ctrl-C here to end the session."
# Until the desktop goes away (closed by the user) or Ctrl-C.
while kill -0 "$E2E_FIXTURE_PID" 2>/dev/null; do
  wait "$E2E_FIXTURE_PID" 2>/dev/null || true
done
E2E_PASSED=1
e2e_say "the desktop has closed; ending the Wine session"
