#!/bin/bash
# Configures (the first time) and builds the given builds under build/.
# usage: scripts/build.sh [host] [win64] [win32]   (default: all three)
#   host   Linux, the logic on the simulated Windows, unit tests
#   win64  MinGW x86_64: the program, the classic shell, probe, drivers (run under Wine)
#   win32  MinGW i686: compiled to prove it builds, not run
#   sanitize  Linux like host, with AddressSanitizer and UBSan: the unit tests again
#   fuzz   clang with libFuzzer and sanitizers: the settings store's fuzz target only
# NIMBREL_BUILD_ROOT puts the build dirs elsewhere (scripts/stress.sh builds
# from scratch in a temp dir to load the machine).
# NIMBREL_TARGETS builds only those targets (scripts/check_reproducible.sh:
# Nimbrel).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${NIMBREL_JOBS:-2}   # the machines are small and shared
BUILD_ROOT=${NIMBREL_BUILD_ROOT:-$ROOT/build}

builds=("$@")
((${#builds[@]})) || builds=(host win64 win32)

for name in "${builds[@]}"; do
  dir="$BUILD_ROOT/$name"
  case $name in
    host) toolchain=() ;;
    win64) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake") ;;
    win32) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-i686.cmake") ;;
    sanitize) toolchain=(-DNIMBREL_SANITIZE=ON) ;;
    fuzz) toolchain=(-DNIMBREL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    *) echo "unknown build '$name' (host, win64, win32, sanitize, fuzz)" >&2; exit 2 ;;
  esac
  echo "--- build $name ($dir)"
  # CMake keeps the compiler it first found: a changed toolchain file needs a
  # new build dir.
  stamp=""
  [[ $name == win* ]] && stamp=$(cksum <"${toolchain[0]#*=}")
  if [[ -f $dir/build.ninja && $(cat "$dir/toolchain.stamp" 2>/dev/null) != "$stamp" ]]; then
    echo "--- the toolchain of $name changed: configuring it anew"
    rm -rf "$dir"
  fi
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "${toolchain[@]}"
    printf '%s' "$stamp" >"$dir/toolchain.stamp"
  fi
  ninja -C "$dir" -j "$JOBS" ${NIMBREL_TARGETS:-}
done
