#!/usr/bin/env python3
"""Checks of the picture converter: the .ico decodes to the icon as drawn
(read back by ImageMagick, an independent reader), and bad pictures stop
the build."""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, HERE)
import make_pictures as mp  # noqa: E402


def xpm(rows, colours):
    head = '"%d %d %d 1",' % (len(rows[0]), len(rows), len(colours))
    body = ['"%s c %s",' % kv for kv in colours.items()] + ['"%s",' % r for r in rows]
    return "/* XPM */\nstatic const char *x[] = {\n%s\n%s\n};\n" % (head, "\n".join(body))


class IconFile(unittest.TestCase):
    def test_ico_decodes_to_the_drawn_icon(self):
        src = os.path.join(HERE, "tray-icon.xpm")
        width, height, rows = mp.read_xpm(src)
        with tempfile.TemporaryDirectory() as tmp:
            ico = os.path.join(tmp, "i.ico")
            mp.write_ico(ico, src)
            text = subprocess.run(["convert", ico, "-depth", "8", "txt:-"], check=True,
                                  capture_output=True, text=True).stdout
        seen = {}
        for line in text.splitlines()[1:]:
            pos, rest = line.split(":", 1)
            x, y = (int(v) for v in pos.split(","))
            rgba = tuple(int(v) for v in rest.split("(")[1].split(")")[0].split(",")[:4])
            seen[(x, y)] = rgba
        self.assertEqual(width * height, len(seen))
        transparent = 0
        for y in range(height):
            for x in range(width):
                want = rows[y][x]
                got = seen[(x, y)]
                if want is None:
                    transparent += 1
                    self.assertEqual(0, got[3], (x, y))
                else:
                    self.assertEqual(want + (255,), got, (x, y))
        self.assertGreater(transparent, 0)

    def test_more_than_sixteen_colours_is_refused(self):
        row = "".join("0123456789abcdefg"[i % 17] for i in range(32))
        colours = {k: "#%02X0000" % (i * 8) for i, k in enumerate("0123456789abcdefg")}
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "i.xpm")
            with open(path, "w") as f:
                f.write(xpm([row] * 32, colours))
            with self.assertRaisesRegex(mp.PictureError, "17 colours"):
                mp.write_ico(os.path.join(tmp, "i.ico"), path)


def expand(palette, runs, count):
    """What pictures/runs.cpp does with the generated arrays."""
    out, at = [], 0
    while at < len(runs):
        code = runs[at]
        if code < 128:
            out += [palette[runs[at + 1]]] * (code + 1)
            at += 2
        else:
            out += [palette[i] for i in runs[at + 1:at + code - 126]]
            at += code - 126
    return out[:count]


def arrays(text):
    """name -> the integers of each array in the generated C++."""
    out = {}
    for m in re.finditer(r"(\w+)\[\] = \{([^}]*)\}", text):
        out[m.group(1)] = [int(v, 0) for v in m.group(2).replace("\n", " ").split(",") if v.strip()]
    return out


class GeneratedCpp(unittest.TestCase):
    def test_runs_expand_to_the_drawn_pixels(self):
        cells = sorted(glob.glob(os.path.join(HERE, "menu", "*.xpm")))
        tray = os.path.join(HERE, "tray-icon.xpm")
        logo = os.path.join(HERE, "logo.xpm")
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "p.cpp")
            mp.write_cpp(out, tray, logo, cells)
            with open(out) as f:
                text = f.read()
        got = arrays(text)
        key = int(re.search(r"TrayIconTransparentColor\(\) \{ return (0x[0-9A-F]+);", text).group(1), 16)
        strip = mp.build_strip(cells)
        for name, picture in (("kTray", mp.read_xpm(tray)), ("kLogo", mp.read_xpm(logo)), ("kStrip", strip)):
            want = [key if p is None else mp.bgr(p) for row in picture[2] for p in row]
            runs = got[name + "Runs"]
            self.assertTrue(all(0 <= v <= 255 for v in runs), name)
            self.assertEqual(want, expand(got[name + "Palette"], runs, len(want) + 1), name)
            self.assertLess(len(runs) + 4 * len(got[name + "Palette"]), 4 * len(want) // 2, name)

    def test_long_runs_split_and_too_many_colours_refused(self):
        picture = (100, 6, [[(5, 0, 0)] * 100 for _ in range(6)])
        palette, runs = mp.encode_runs(picture)
        self.assertEqual([127, 0] * 4 + [87, 0], runs)
        # Single pixels go as one code and their indices, 128 at most.
        mixed = (131, 1, [[(i % 2, 0, 0) for i in range(130)] + [(0, 0, 0)]])
        palette, runs = mp.encode_runs(mixed)
        self.assertEqual([255] + [0, 1] * 64 + [130, 0, 1, 0], runs)
        self.assertEqual([mp.bgr(p) for p in mixed[2][0]], expand(palette, runs, 131))
        many = (300, 1, [[(i // 256, i % 256, 0) for i in range(300)]])
        with self.assertRaisesRegex(mp.PictureError, "300 colours"):
            mp.encode_runs(many)


class BadPictures(unittest.TestCase):
    def check(self, rows, colours, message, strip=False):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "p.xpm")
            with open(path, "w") as f:
                f.write(xpm(rows, colours))
            with self.assertRaisesRegex(mp.PictureError, message):
                if strip:
                    mp.build_strip([path] * 11)
                else:
                    mp.read_xpm(path)

    def test_refused(self):
        white = {".": "#FFFFFF", "r": "#FF0000"}
        self.check(["...", ".."], white, "row 1 is 2 characters")
        self.check(["..x"], white, "undefined colour key 'x'")
        self.check(["..."], {".": "red"}, "neither #RRGGBB nor None")
        self.check(["." * 16] * 15 + ["r" + "." * 15], white, "bottom-left pixel must be white", strip=True)
        self.check(["." * 16] * 16, {".": "None"}, "transparent pixel", strip=True)
        self.check(["." * 8] * 16, white, "8x16, expected 16x16", strip=True)


if __name__ == "__main__":
    unittest.main()
