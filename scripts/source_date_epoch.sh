#!/bin/bash
# Prints the time every date in the release artifacts is set to, in seconds
# since 1970 (UTC): SOURCE_DATE_EPOCH when the caller set it, else the last
# commit's time, else 2000-01-01 for a source tree without git. The same
# commit so gives the same bytes wherever and whenever it is built.
# usage: scripts/source_date_epoch.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] ||
    { echo "SOURCE_DATE_EPOCH must be seconds since 1970, not '$SOURCE_DATE_EPOCH'" >&2; exit 2; }
  echo "$SOURCE_DATE_EPOCH"
elif epoch=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) && [[ -n $epoch ]]; then
  echo "$epoch"
else
  echo 946684800
fi
