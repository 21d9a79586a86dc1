#!/usr/bin/env python3
"""The README's user part and the zips' README.txt say the same things: fails
when the version, or a command-line switch named in one, is missing from the
other, or when the shell elements' NAMES either lists are not the program's
table of elements (desktop/ShellElements.cpp), in its order. The user part is
README.md up to its "Building from source" section."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SWITCH = re.compile(r"(?<![\w-])--[a-z][a-z-]*[a-z]|(?<![\w/\\.])/[A-Z][A-Z]*\b")
VERSION = re.compile(r"(?<![\w.])\d+\.\d+\.\d+(?![\w.])")
# A row of the element table: its id, then its command-line name.
ROW = re.compile(r'^\s*\{se\w+,\s*"([a-z]+)"', re.M)
# The usage's list, up to the next option; explanations in brackets aside.
NAMES = re.compile(r"NAMES: comma-separated (.*?)\n\s*--", re.S)


def element_names():
    return ROW.findall((ROOT / "desktop" / "ShellElements.cpp").read_text())


def listed_names(text):
    """The names of the first NAMES list in `text`, or None if it has none."""
    match = NAMES.search(text)
    if not match:
        return None
    names = re.sub(r"\([^)]*\)", "", match.group(1))
    return [n for n in re.split(r"[,\s]+", names) if n]


def main() -> int:
    cmake = (ROOT / "CMakeLists.txt").read_text()
    version = re.search(r"project\(Nimbrel VERSION (\d+\.\d+\.\d+)", cmake).group(1)
    readme = (ROOT / "README.md").read_text()
    user_part = readme.split("\n## Building from source", 1)[0]
    txt = (ROOT / "packaging" / "README.txt").read_text().replace("@VERSION@", version)
    texts = {"README.md (before 'Building from source')": user_part,
             "packaging/README.txt": txt}
    found = {name: (set(SWITCH.findall(t)), set(VERSION.findall(t))) for name, t in texts.items()}
    problems = []
    for name, (switches, versions) in found.items():
        if version not in versions:
            problems.append(f"{name} does not name the version {version} (CMakeLists.txt)")
    (a, (sa, va)), (b, (sb, vb)) = found.items()
    for here, there, missing in ((a, b, sa - sb), (b, a, sb - sa)):
        for s in sorted(missing):
            problems.append(f"{here} names the switch {s}, {there} does not")
    for here, there, missing in ((a, b, va - vb), (b, a, vb - va)):
        for v in sorted(missing):
            problems.append(f"{here} names the version {v}, {there} does not")
    table = element_names()
    if not table:
        problems.append("desktop/ShellElements.cpp has no row this check can read")
    for name, text in texts.items():
        listed = listed_names(text)
        if listed is None:
            problems.append(f"{name} has no 'NAMES: comma-separated ...' list")
        elif listed != table:
            problems.append(f"{name} lists the NAMES {', '.join(listed)}; the element table has "
                            f"{', '.join(table)}")
    for p in problems:
        print(f"FAIL {p}")
    if problems:
        print("The two READMEs are for the same users: say it in both (README.txt is plain text).")
        return 1
    print(f"ok - README.md and packaging/README.txt name the same switches and version {version}, "
          f"and the element table's names ({', '.join(table)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
