#!/bin/bash
# The headless run: the program on the classic shell under Xvfb, with
# screenshots of what a user would see written to out/tour/.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/out/tour
export E2E_XVFB=1
export E2E_RERUN_HINT="./run.sh --headless"
source "$ROOT/tests/e2e/lib.sh"
e2e_begin tour
rm -rf "$OUT"
mkdir -p "$OUT"

app=$(nimbrel_exe || true)
if [[ -n $app ]]; then
  e2e_say "starting $app"
  wine "$app" >"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
else
  e2e_say "Nimbrel.exe is not built yet: only the classic shell is started."
fi

cp "$(screenshot 01-desktop)" "$OUT/"
e2e_say "screenshots: $OUT"
e2e_pass
