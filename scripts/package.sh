#!/bin/bash
# Builds the release artifacts into build/dist/ from the win64 and win32
# builds (built or brought up to date first; NIMBREL_TARGETS=Nimbrel: only
# what goes into the artifacts):
#   Nimbrel-<version>-win64.zip, Nimbrel-<version>-win32.zip
#       Nimbrel.exe, README.txt, LICENSE.txt
#   Nimbrel-<version>-setup.exe   the per-user installer (NSIS, 64-bit)
#   SHA256SUMS                    the three files' SHA-256, for sha256sum -c
#   winget/                       the winget manifest (version, installer, locale)
#   scoop/nimbrel.json            the Scoop manifest of the two zips
# The version and the download address the manifests name are the CMake
# project's. Every date inside is the commit's (scripts/source_date_epoch.sh):
# the same commit gives the same bytes in any folder, on any machine.
# usage: scripts/package.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIST=$ROOT/build/dist

"$ROOT/scripts/build.sh" win64 win32

version=$(<"$ROOT/build/win64/version.txt")
[[ $version == "$(<"$ROOT/build/win32/version.txt")" ]] ||
  { echo "package: win64 and win32 builds disagree on the version" >&2; exit 1; }
download_url=$(<"$ROOT/build/win64/download_url.txt")
SOURCE_DATE_EPOCH=$("$ROOT/scripts/source_date_epoch.sh")
export SOURCE_DATE_EPOCH
echo "--- package $version ($DIST), dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"

rm -rf "$DIST"
stage=$DIST/stage
mkdir -p "$stage"
# Windows users read these in Notepad: CRLF line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$ROOT/packaging/README.txt" >"$stage/README.txt"
sed -e 's/$/\r/' "$ROOT/LICENSE" >"$stage/LICENSE.txt"

# What a zip or the installer takes of a file besides its bytes: its time
# and (the zip) its mode. Both from the commit, not from this checkout.
fix_file_dates() {
  chmod 0644 "$@"
  touch -h -d "@$SOURCE_DATE_EPOCH" "$@"
}

artifacts=()
for arch in win64 win32; do
  dir=$stage/$arch
  mkdir -p "$dir"
  cp "$ROOT/build/$arch/app/Nimbrel.exe" "$stage/README.txt" "$stage/LICENSE.txt" "$dir/"
  fix_file_dates "$dir"/*
  zip_name=Nimbrel-$version-$arch.zip
  # -X: no extra Unix attributes (owner, the times in UTC besides the DOS
  # ones); -j: the files at the top of the zip, in the order named. Zip
  # writes local time: in UTC, the commit's time is the same everywhere.
  (cd "$dir" && TZ=UTC zip -q -X -j "$DIST/$zip_name" Nimbrel.exe README.txt LICENSE.txt)
  artifacts+=("$zip_name")
done

setup_name=Nimbrel-$version-setup.exe
# The installer keeps each file's time: the staged copies carry the commit's.
# Its own PE header gets the commit's time after makensis (date_setup.py).
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" \
  -DEXE="$stage/win64/Nimbrel.exe" \
  -DREADME="$stage/win64/README.txt" \
  -DLICENSE="$stage/win64/LICENSE.txt" \
  -DOUTFILE="$DIST/$setup_name" \
  "$ROOT/packaging/Nimbrel.nsi"
python3 "$ROOT/scripts/date_setup.py" "$DIST/$setup_name" "$SOURCE_DATE_EPOCH"
artifacts+=("$setup_name")

rm -rf "$stage"
(cd "$DIST" && sha256sum "${artifacts[@]}" >SHA256SUMS)
python3 "$ROOT/scripts/write_manifests.py" "$DIST" --version "$version" --download-url "$download_url"
echo "--- artifacts in $DIST:"
(cd "$DIST" && ls -l "${artifacts[@]}" SHA256SUMS && find winget scoop -type f | sort)
