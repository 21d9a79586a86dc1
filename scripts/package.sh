#!/bin/bash
# Builds the release artifacts into build/dist/ from the win64 and win32
# builds (built or brought up to date first):
#   Nimbrel-<version>-win64.zip, Nimbrel-<version>-win32.zip
#       Nimbrel.exe, README.txt, LICENSE.txt
#   Nimbrel-<version>-setup.exe   the per-user installer (NSIS, 64-bit)
#   SHA256SUMS                    the three files' SHA-256, for sha256sum -c
# The version is the CMake project's.
# usage: scripts/package.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIST=$ROOT/build/dist

"$ROOT/scripts/build.sh" win64 win32

version=$(<"$ROOT/build/win64/version.txt")
[[ $version == "$(<"$ROOT/build/win32/version.txt")" ]] ||
  { echo "package: win64 and win32 builds disagree on the version" >&2; exit 1; }
echo "--- package $version ($DIST)"

rm -rf "$DIST"
stage=$DIST/stage
mkdir -p "$stage"
# Windows users read these in Notepad: CRLF line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$ROOT/packaging/README.txt" >"$stage/README.txt"
sed -e 's/$/\r/' "$ROOT/LICENSE" >"$stage/LICENSE.txt"

artifacts=()
for arch in win64 win32; do
  dir=$stage/$arch
  mkdir -p "$dir"
  cp "$ROOT/build/$arch/app/Nimbrel.exe" "$stage/README.txt" "$stage/LICENSE.txt" "$dir/"
  zip_name=Nimbrel-$version-$arch.zip
  # -X: no extra Unix attributes; -j: the files at the top of the zip.
  (cd "$dir" && zip -q -X -j "$DIST/$zip_name" Nimbrel.exe README.txt LICENSE.txt)
  artifacts+=("$zip_name")
done

setup_name=Nimbrel-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" \
  -DEXE="$stage/win64/Nimbrel.exe" \
  -DREADME="$stage/README.txt" \
  -DLICENSE="$stage/LICENSE.txt" \
  -DOUTFILE="$DIST/$setup_name" \
  "$ROOT/packaging/Nimbrel.nsi"
artifacts+=("$setup_name")

rm -rf "$stage"
(cd "$DIST" && sha256sum "${artifacts[@]}" >SHA256SUMS)
echo "--- artifacts in $DIST:"
(cd "$DIST" && ls -l "${artifacts[@]}" SHA256SUMS)
