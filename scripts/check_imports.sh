#!/bin/bash
# Fails when an exe imports a function newer than the oldest Windows claimed
# for it, or one that scripts/windows-imports.txt does not know, or when its
# header asks for a newer Windows.
# usage: scripts/check_imports.sh <exe>...
#   the oldest Windows claimed: Windows 2000 (NT 5.0) for a 32-bit exe,
#   Windows XP x64 / Server 2003 SP1 (NT 5.2), the first 64-bit one, for a 64-bit one.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TABLE="$ROOT/scripts/windows-imports.txt"
OBJDUMP=x86_64-w64-mingw32-objdump   # reads 32-bit and 64-bit exes alike

(($#)) || { echo "usage: scripts/check_imports.sh <exe>..." >&2; exit 2; }

failed=0
for exe in "$@"; do
  [[ -f $exe ]] || { echo "FAIL $exe: not built"; failed=1; continue; }
  dump=$("$OBJDUMP" -p "$exe")
  case $dump in
    *"file format pei-i386"*) arch=i686 oldest=2000 ;;
    *"file format pei-x86-64"*) arch=x86_64 oldest=xp64 ;;
    *) echo "FAIL $exe: not a Windows exe"; failed=1; continue ;;
  esac
  # One line per import: "<dll> <function>", or "<dll> #<ordinal>".
  awk -v exe="$exe" -v arch="$arch" -v oldest="$oldest" '
    BEGIN {
      split("2000 xp xp64 vista", order, " ")
      for (i in order) rank[order[i]] = i
      name["2000"] = "Windows 2000"; name["xp"] = "Windows XP"
      name["xp64"] = "Windows XP x64"; name["vista"] = "Windows Vista"
      nt["2000"] = 5.0; nt["xp"] = 5.1; nt["xp64"] = 5.2; nt["vista"] = 6.0
    }
    FNR == NR {  # the table
      if ($0 !~ /^#/ && NF == 3) since[tolower($1) " " $2] = $3
      next
    }
    /^\tDLL Name:/ { dll = tolower($3); next }
    /^[ \t]+vma:/ { next }
    dll != "" && /^\t[0-9a-f]+\t/ {
      fn = $NF
      if (NF < 3) fn = "#" $2       # imported by ordinal
      n++
      dlls[dll] = 1
      key = dll " " fn
      if (!(key in since)) {
        printf "FAIL %s (%s): %s from %s is not in scripts/windows-imports.txt; add it with the Windows version that brought it\n", exe, arch, fn, dll
        bad = 1
      } else if (rank[since[key]] > rank[oldest]) {
        printf "FAIL %s (%s): %s from %s needs %s, newer than the oldest claimed, %s\n", exe, arch, fn, dll, name[since[key]], name[oldest]
        bad = 1
      }
      next
    }
    /^$/ { dll = "" }
    /^MajorSubsystemVersion/ { major = $2 }
    /^MinorSubsystemVersion/ { minor = $2 }
    END {
      if (major + minor / 10 > nt[oldest] + 0.0001) {
        printf "FAIL %s (%s): its header asks for Windows NT %d.%d, newer than %s\n", exe, arch, major, minor, name[oldest]
        bad = 1
      }
      if (n == 0) { printf "FAIL %s: no imports read\n", exe; bad = 1 }
      if (!bad) {
        for (d in dlls) nd++
        printf "ok - %s (%s): %d imports from %d DLLs, none newer than %s\n", exe, arch, n, nd, name[oldest]
      }
      exit bad
    }' "$TABLE" - <<<"$dump" || failed=1
done
exit "$failed"
