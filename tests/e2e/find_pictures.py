#!/usr/bin/env python3
"""Finds the menu pictures on a screenshot.

  find_pictures.py SHOT.png LEFT TOP RIGHT BOTTOM

Prints "cell=<k> x=<screen x> y=<screen y>" for every place inside the
rectangle where all the non-white pixels of cell k of the strip appear
exactly (white is the strip's mask colour, so the item shows through there).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "pictures"))
import make_pictures as mp  # noqa: E402

CELLS = sorted(os.listdir(os.path.join(HERE, "..", "..", "pictures", "menu")))


def screen(path, left, top, width, height):
    ppm = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                          "+repage", "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6, width, height, maxval, then the bytes.
    fields, pos = [], 2
    while len(fields) < 3:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(int(ppm[pos:end]))
        pos = end
    w, h = fields[0], fields[1]
    data = ppm[pos + 1:]
    return w, h, [[tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]


def main(argv):
    path = argv[0]
    left, top, right, bottom = (int(v) for v in argv[1:5])
    w, h, px = screen(path, left, top, right - left, bottom - top)
    for k, name in enumerate(CELLS):
        _, _, rows = mp.read_xpm(os.path.join(HERE, "..", "..", "pictures", "menu", name))
        solid = [(x, y, rows[y][x]) for y in range(16) for x in range(16) if rows[y][x] != mp.WHITE]
        ax, ay, anchor = solid[0]
        for y in range(h - 15):
            for x in range(w - 15):
                if px[y + ay][x + ax] != anchor:
                    continue
                if all(px[y + sy][x + sx] == c for sx, sy, c in solid):
                    print("cell=%d x=%d y=%d" % (k, left + x, top + y))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
