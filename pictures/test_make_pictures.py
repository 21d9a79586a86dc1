#!/usr/bin/env python3
"""Checks of the picture converter: the .ico decodes to the icon as drawn
(read back by ImageMagick, an independent reader), and bad pictures stop
the build."""
import os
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
