#!/bin/bash
# Builds the release a second time from a copy of this source tree in another
# folder (another path, time zone and umask, fresh build dirs, only the exes
# and the packaging) and compares every file of the two build/dist folders by
# SHA-256; then looks for either folder's path in every artifact and member,
# and for a date in them that is not the commit's.
# The first build is the one in build/dist (scripts/package.sh).
# NIMBREL_KEEP_REBUILD=1 keeps the second folder for a look.
# usage: scripts/check_reproducible.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[[ -f $ROOT/build/dist/SHA256SUMS ]] ||
  { echo "reproducible: no release in $ROOT/build/dist; run scripts/package.sh first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-rebuild.XXXXXX")
other=$work/a-second-checkout
keep() { [[ ${NIMBREL_KEEP_REBUILD:-0} == 1 ]]; }
trap 'if keep; then echo "reproducible: the second build stays in $other"; else rm -rf "$work"; fi' EXIT

# What the source tree holds for git (tracked and new files, not what it
# ignores), without .git: the copy has no history, so the date comes along.
SOURCE_DATE_EPOCH=$("$ROOT/scripts/source_date_epoch.sh")
export SOURCE_DATE_EPOCH
mkdir -p "$other"
if git -C "$ROOT" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [[ ! -e $f ]] || printf '%s\0' "$f"; done |
     tar -c --null -T - -f -) | tar -x -C "$other"
else
  (cd "$ROOT" && tar -c --exclude=./build --exclude=./.git -f - .) | tar -x -C "$other"
fi
echo "--- reproducible: the second build in $other"
start=$SECONDS
# Another time zone and umask too: neither may reach the artifacts.
if ! (umask 0077 && TZ=Pacific/Chatham NIMBREL_TARGETS=Nimbrel "$other/scripts/package.sh") \
    >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  echo "reproducible: the second build failed (above)" >&2
  exit 1
fi
echo "--- reproducible: built and packaged again in $((SECONDS - start)) s; comparing"

forbid=("$ROOT" "$other")
[[ ${#HOME} -gt 1 ]] && forbid+=("$HOME")
host=$(hostname 2>/dev/null || true)
# A short host name ("vm") is in any file by chance: only a telling one is searched.
[[ ${#host} -ge 6 ]] && forbid+=("$host")
forbid_args=()
for f in "${forbid[@]}"; do forbid_args+=(--forbid "$f"); done
if python3 "$ROOT/scripts/compare_artifacts.py" "$ROOT/build/dist" "$other/build/dist" \
    "${forbid_args[@]}" --epoch "$SOURCE_DATE_EPOCH"; then
  echo "ok - the same bytes from $ROOT and from $other, dated $SOURCE_DATE_EPOCH; no build path inside"
else
  echo "reproducible: the two builds differ or carry a build path (above)" >&2
  exit 1
fi
