#!/bin/bash
# Installs the Debian packages the builds, tests and run command need, but
# only when something is missing, so a warm machine stays fast.
# usage: scripts/deps.sh [--check]   (--check: report only, install nothing)
set -euo pipefail

# A command on PATH, or an absolute path, and the package that provides it.
REQUIRED=(
  "cmake cmake"
  "ninja ninja-build"
  "g++ g++"
  "x86_64-w64-mingw32-g++-win32 g++-mingw-w64-x86-64-win32"
  "i686-w64-mingw32-g++-win32 g++-mingw-w64-i686-win32"
  "wine wine"
  "wineserver wine"
  "/usr/lib/wine/wine64 wine64"
  "/usr/share/wine/fonts/marlett.ttf fonts-wine"
  "Xvfb xvfb"
  "xauth xauth"
  "xdotool xdotool"
  "import imagemagick"
  "convert imagemagick"
  "/usr/include/gtest/gtest.h libgtest-dev"
  "clang++ clang"
  "/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a libclang-rt-14-dev"
  "flock util-linux"
  "mkfifo coreutils"
  "python3 python3"
  "makensis nsis"
  "zip zip"
  "unzip unzip"
  "sha256sum coreutils"
  "/usr/lib/python3/dist-packages/yaml/__init__.py python3-yaml"
  "/usr/lib/python3/dist-packages/jsonschema/__init__.py python3-jsonschema"
)

have() {
  if [[ $1 == /* ]]; then [[ -e $1 ]]; else command -v "$1" >/dev/null 2>&1; fi
}

missing_tools=() packages=()
for entry in "${REQUIRED[@]}"; do
  read -r tool package <<<"$entry"
  if ! have "$tool"; then
    missing_tools+=("$tool")
    [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
  fi
done

if ((${#packages[@]} == 0)); then
  echo "dependencies: all present"
  exit 0
fi

echo "dependencies: missing ${missing_tools[*]}"
echo "dependencies: packages to install: ${packages[*]}"
if [[ ${1:-} == --check ]]; then
  exit 1
fi

SUDO=()
if ((EUID != 0)); then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=(sudo -n)
  else
    echo "dependencies: not root and no password-less sudo; install them yourself:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${packages[*]}" >&2
    exit 1
  fi
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "dependencies: no apt-get here; this project expects Debian. Needed: ${packages[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update </dev/null
"${SUDO[@]}" apt-get install -y --no-install-recommends "${packages[@]}" </dev/null

still=()
for entry in "${REQUIRED[@]}"; do
  read -r tool package <<<"$entry"
  have "$tool" || still+=("$tool ($package)")
done
if ((${#still[@]})); then
  echo "dependencies: still missing after apt-get: ${still[*]}" >&2
  exit 1
fi
echo "dependencies: installed ${packages[*]}"
