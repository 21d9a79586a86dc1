#!/bin/bash
# Fails when an exe imports a function newer than the oldest Windows claimed
# for it, or one that scripts/windows-imports.txt does not know, or when its
# header asks for a newer Windows; and when it imports from a DLL other than
# the known system DLLs below. Windows looks for any other DLL in the exe's
# folder first, so a DLL of that name beside the exe (in a download folder,
# say) would be loaded at every start.
# usage: scripts/check_imports.sh <exe>...
#   the oldest Windows claimed: Windows 2000 (NT 5.0) for a 32-bit exe,
#   Windows XP x64 / Server 2003 SP1 (NT 5.2), the first 64-bit one, for a 64-bit one.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TABLE="$ROOT/scripts/windows-imports.txt"
OBJDUMP=x86_64-w64-mingw32-objdump   # reads 32-bit and 64-bit exes alike
# The DLLs Windows takes from the system folder whatever lies beside the exe:
# its known system DLLs.
KNOWN_DLLS="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll msvcrt.dll"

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
  awk -v exe="$exe" -v arch="$arch" -v oldest="$oldest" -v known_dlls="$KNOWN_DLLS" '
    BEGIN {
      split(known_dlls, k, " ")
      for (i in k) known[k[i]] = 1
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
    /^\tDLL Name:/ {
      dll = tolower($3)
      if (!(dll in known) && !(dll in named)) {
        named[dll] = 1
        printf "FAIL %s (%s): imports from %s, which Windows looks for in the exe'"'"'s folder first; load it at run time by its path in the system folder (LoadSystemLibrary in platform/win32) instead of linking it\n", exe, arch, $3
        bad = 1
      }
      next
    }
    /^[ \t]+vma:/ { next }
    dll != "" && /^\t[0-9a-f]+\t/ {
      fn = $NF
      if (NF < 3) fn = "#" $2       # imported by ordinal
      n++
      dlls[dll] = 1
      key = dll " " fn
      if (!(dll in known)) next     # the DLL itself is the fault, said above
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
        printf "ok - %s (%s): %d imports from %d known system DLLs, none newer than %s\n", exe, arch, n, nd, name[oldest]
      }
      exit bad
    }' "$TABLE" - <<<"$dump" || failed=1
done
exit "$failed"
