#!/usr/bin/env python3
"""Fails when a source file includes a header across a wall of the layers.

The build already hides the headers of the layers a target may not use; this
check says it in words, names the wall, and also covers files the build of
one platform does not compile. Dependencies point one way:

    app -> desktop, power, autostart -> components -> platform interface

and only the program entry, the tools and the tests pick a backend.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# folder -> the folders its files may include from (besides its own).
ALLOWED = {
    "platform": [],
    "platform/win32": ["platform"],
    "platform/sim": ["platform"],
    "components": ["platform"],
    "pictures": ["platform"],
    "desktop": ["components", "platform"],
    "power": ["components", "platform"],
    "autostart": ["components", "platform"],
    "app": ["desktop", "power", "autostart", "pictures", "components", "platform"],
}
# Single files that stand above their folder's layer.
EXCEPTIONS = {
    # The program entry builds the real backend.
    "app/main.cpp": ["platform/win32"],
}
# Folders whose files may include anything: they sit above every layer.
ANYTHING = ("tests", "tools")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The most specific folder of ALLOWED that holds `path`."""
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main():
    problems = []
    for source in sorted(ROOT.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        rel = source.relative_to(ROOT).as_posix()
        if rel.startswith(("build/", ".git/")) or rel.startswith(ANYTHING):
            continue
        own = layer_of(rel)
        if own is None:
            continue
        for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue  # a header of the same folder, or a generated one
            target = layer_of(match.group(1))
            if target is None or target == own:
                continue
            may = ALLOWED[own] + EXCEPTIONS.get(rel, [])
            if target not in may:
                problems.append(
                    f"{rel}:{number}: includes {match.group(1)}: the wall {own} -> {target} "
                    f"is closed ({own} may use: {', '.join(ALLOWED[own]) or 'nothing above the C++ library'})")
    if problems:
        print("layer check FAILED: an include crosses a wall of the layers", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        print("move the code to the layer that may use it, or change the table in "
              "scripts/check_layers.py with a reason", file=sys.stderr)
        return 1
    print("layer check: every include follows app -> desktop, power, autostart -> "
          "components -> platform")
    return 0


if __name__ == "__main__":
    sys.exit(main())
