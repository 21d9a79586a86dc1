#!/usr/bin/env python3
"""The README's user part and the zips' README.txt say the same things: fails
when the version, or a command-line switch named in one, is missing from the
other. The user part is README.md up to its "Building from source" section."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SWITCH = re.compile(r"(?<![\w-])--[a-z][a-z-]*[a-z]|(?<![\w/\\.])/[A-Z][A-Z]*\b")
VERSION = re.compile(r"(?<![\w.])\d+\.\d+\.\d+(?![\w.])")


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
    for p in problems:
        print(f"FAIL {p}")
    if problems:
        print("The two READMEs are for the same users: say it in both (README.txt is plain text).")
        return 1
    print(f"ok - README.md and packaging/README.txt name the same switches and version {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
