#!/usr/bin/env python3
"""Turns the XPM pictures into what the program is built with.

  make_pictures.py cpp OUT.cpp --tray ICON.xpm --logo LOGO.xpm --cells CELL.xpm...
      C++ source defining the functions of pictures/pictures.h
  make_pictures.py ico OUT.ico ICON.xpm
      the 32x32, 16-colour icon as a Windows .ico file
  make_pictures.py xpm NAME < picture.ppm
      a binary PPM (P6) as XPM text, for pictures drawn by other tools

Only the standard library is used, so the build needs nothing beyond python3.
Every check that a picture must pass fails the build with a plain message.
"""
import argparse
import struct
import sys

TRANSPARENT = None
WHITE = (255, 255, 255)


class PictureError(Exception):
    pass


def _strings(text):
    """The C string literals of an XPM file, in order."""
    out, i = [], 0
    while True:
        start = text.find('"', i)
        if start < 0:
            return out
        end = text.find('"', start + 1)
        if end < 0:
            raise PictureError("unterminated string")
        out.append(text[start + 1:end])
        i = end + 1


def _colour(spec, where):
    spec = spec.strip()
    if spec.lower() == "none":
        return TRANSPARENT
    if spec.startswith("#") and len(spec) == 7:
        try:
            return tuple(int(spec[k:k + 2], 16) for k in (1, 3, 5))
        except ValueError:
            pass
    raise PictureError("%s: colour %r is neither #RRGGBB nor None" % (where, spec))


def read_xpm(path):
    """Returns (width, height, rows of (r, g, b) or None)."""
    with open(path, encoding="ascii") as f:
        strings = _strings(f.read())
    if not strings:
        raise PictureError("%s: no XPM data" % path)
    head = strings[0].split()
    if len(head) < 4:
        raise PictureError("%s: bad XPM header %r" % (path, strings[0]))
    width, height, ncolours, cpp = (int(v) for v in head[:4])
    if len(strings) != 1 + ncolours + height:
        raise PictureError("%s: %d strings, expected %d" % (path, len(strings), 1 + ncolours + height))
    table = {}
    for line in strings[1:1 + ncolours]:
        key, rest = line[:cpp], line[cpp:].split()
        if "c" not in rest or rest.index("c") + 1 >= len(rest):
            raise PictureError("%s: colour line %r has no 'c' value" % (path, line))
        if key in table:
            raise PictureError("%s: colour key %r defined twice" % (path, key))
        table[key] = _colour(rest[rest.index("c") + 1], path)
    rows = []
    for y, line in enumerate(strings[1 + ncolours:]):
        if len(line) != width * cpp:
            raise PictureError("%s: row %d is %d characters, expected %d" % (path, y, len(line), width * cpp))
        row = []
        for x in range(width):
            key = line[x * cpp:(x + 1) * cpp]
            if key not in table:
                raise PictureError("%s: row %d uses undefined colour key %r" % (path, y, key))
            row.append(table[key])
        rows.append(row)
    return width, height, rows


def expect_size(path, picture, width, height):
    if picture[0] != width or picture[1] != height:
        raise PictureError("%s: %dx%d, expected %dx%d" % (path, picture[0], picture[1], width, height))


def expect_opaque(path, picture):
    for y, row in enumerate(picture[2]):
        if TRANSPARENT in row:
            raise PictureError("%s: transparent pixel in row %d; only the icon may have them" % (path, y))


def build_strip(paths):
    """The menu pictures side by side: cell k is columns 16k..16k+15."""
    rows = [[] for _ in range(16)]
    for path in paths:
        cell = read_xpm(path)
        expect_size(path, cell, 16, 16)
        expect_opaque(path, cell)
        for y in range(16):
            rows[y].extend(cell[2][y])
    strip = (16 * len(paths), 16, rows)
    if rows[15][0] != WHITE:
        # The strip's mask colour is taken from this pixel.
        raise PictureError("%s: the bottom-left pixel must be white" % paths[0])
    return strip


def icon_key_colour(icon):
    """A colour the icon does not use, standing for its transparent pixels."""
    used = {p for row in icon[2] for p in row if p is not TRANSPARENT}
    for candidate in ((255, 0, 255), (0, 255, 255), (1, 2, 3)):
        if candidate not in used:
            return candidate
    raise PictureError("the icon uses every candidate key colour")


def bgr(rgb):
    r, g, b = rgb
    return (b << 16) | (g << 8) | r


def encode_runs(picture, key=None):
    """(palette, runs): the picture's colours as 0x00BBGGRR values, and the
    pixels, rows top to bottom, as codes pictures/runs.cpp expands: a code
    below 128 is a run of code + 1 pixels of the palette index after it; a
    code of 128 or more is followed by code - 127 indices, one pixel each
    (most of an anti-aliased picture's runs are one pixel long)."""
    values = [bgr(key if p is TRANSPARENT else p) for row in picture[2] for p in row]
    palette = sorted(set(values))
    if len(palette) > 256:
        raise PictureError("%d colours; a picture stored as runs holds 256" % len(palette))
    index = {v: i for i, v in enumerate(palette)}
    runs, single, i = [], [], 0

    def flush():
        while single:
            runs.append(127 + min(len(single), 128))
            runs.extend(single[:128])
            del single[:128]

    while i < len(values):
        n = 1
        while i + n < len(values) and n < 128 and values[i + n] == values[i]:
            n += 1
        if n == 1:
            single.append(index[values[i]])
        else:
            flush()
            runs += [n - 1, index[values[i]]]
        i += n
    flush()
    return palette, runs


def cpp_runs(name, picture, key=None):
    palette, runs = encode_runs(picture, key)
    lines = ["const win::DWord %sPalette[] = {" % name]
    for i in range(0, len(palette), 8):
        lines.append("  " + ", ".join("0x%06X" % v for v in palette[i:i + 8]) + ",")
    lines.append("};")
    lines.append("const unsigned char %sRuns[] = {" % name)
    for i in range(0, len(runs), 16):
        lines.append("  " + ",".join("%d" % v for v in runs[i:i + 16]) + ",")
    lines.append("};")
    return "\n".join(lines) + "\n"


def cpp_picture(function, name, picture):
    return [
        "const win::Pixels& %s() {" % function,
        "  static const win::Pixels p = ExpandRuns(%d, %d, %sPalette, %sRuns, sizeof %sRuns);"
        % (picture[0], picture[1], name, name, name),
        "  return p;",
        "}",
        "",
    ]


def write_cpp(out, tray_path, logo_path, cell_paths):
    tray = read_xpm(tray_path)
    expect_size(tray_path, tray, 32, 32)
    icon_palette(tray, tray_path)
    logo = read_xpm(logo_path)
    expect_size(logo_path, logo, 200, 50)
    expect_opaque(logo_path, logo)
    if len(cell_paths) != 11:
        raise PictureError("the menu strip needs 11 cells, got %d" % len(cell_paths))
    strip = build_strip(cell_paths)
    key = icon_key_colour(tray)
    text = [
        "// Generated by pictures/make_pictures.py from the XPM files in pictures/.",
        "// Edit those, not this.",
        '#include "pictures/pictures.h"',
        "",
        '#include "pictures/runs.h"',
        "",
        "namespace pictures {",
        "namespace {",
        "",
        cpp_runs("kTray", tray, key),
        cpp_runs("kLogo", logo),
        cpp_runs("kStrip", strip),
        "}  // namespace",
        "",
    ] + cpp_picture("TrayIconPixels", "kTray", tray) + [
        "win::DWord TrayIconTransparentColor() { return 0x%06X; }" % bgr(key),
        "",
    ] + cpp_picture("LogoPixels", "kLogo", logo) + cpp_picture("PopupStripPixels", "kStrip", strip) + [
        "}  // namespace pictures",
        "",
    ]
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(text))


def icon_palette(icon, path):
    """The icon's opaque colours; a 16-colour icon has room for 16."""
    colours = sorted({p for row in icon[2] for p in row if p is not TRANSPARENT})
    if len(colours) > 16:
        raise PictureError("%s: %d colours, a 16-colour icon holds 16" % (path, len(colours)))
    return colours + [(0, 0, 0)] * (16 - len(colours))


def ico_bytes(icon, path):
    """A one-image .ico: 4 bits per pixel with a 1-bit AND mask, rows bottom-up."""
    width, height, rows = icon
    palette = icon_palette(icon, path)
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    xor_stride = ((width * 4 + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(rows):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, p in enumerate(row):
            # A transparent pixel is index 0 under a set mask bit: the screen shows through.
            i = 0 if p is TRANSPARENT else index[p]
            line[x // 2] |= i << (4 if x % 2 == 0 else 0)
            if p is TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = header + colours + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def write_ico(out, path):
    icon = read_xpm(path)
    expect_size(path, icon, 32, 32)
    with open(out, "wb") as f:
        f.write(ico_bytes(icon, path))


def ppm_to_xpm(name, data):
    """Binary PPM to XPM with as few characters per pixel as the colours allow."""
    fields, pos = [], 2
    if data[:2] != b"P6":
        raise PictureError("input is not a binary PPM (P6)")
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    width, height, maxval = fields
    if maxval != 255:
        raise PictureError("only 8-bit PPM is supported")
    pixels = data[pos + 1:]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    colours = sorted({p for row in rows for p in row})
    alphabet = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@$%&*=-;:>,<1/()[]{}|~^"
    alphabet = "".join(dict.fromkeys(alphabet))
    cpp = 1
    while len(alphabet) ** cpp < len(colours):
        cpp += 1

    def key(i):
        s = ""
        for _ in range(cpp):
            s = alphabet[i % len(alphabet)] + s
            i //= len(alphabet)
        return s

    keys = {c: key(i) for i, c in enumerate(colours)}
    out = ["/* XPM */", "static const char *%s[] = {" % name,
           '"%d %d %d %d",' % (width, height, len(colours), cpp)]
    out += ['"%s c #%02X%02X%02X",' % (keys[c], *c) for c in colours]
    out += ['"%s",' % "".join(keys[p] for p in row) for row in rows]
    out.append("};")
    return "\n".join(out) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("cpp")
    p.add_argument("out")
    p.add_argument("--tray", required=True)
    p.add_argument("--logo", required=True)
    p.add_argument("--cells", nargs="+", required=True)
    p = sub.add_parser("ico")
    p.add_argument("out")
    p.add_argument("icon")
    p = sub.add_parser("xpm")
    p.add_argument("name")
    args = parser.parse_args(argv)
    try:
        if args.command == "cpp":
            write_cpp(args.out, args.tray, args.logo, args.cells)
        elif args.command == "ico":
            write_ico(args.out, args.icon)
        else:
            sys.stdout.write(ppm_to_xpm(args.name, sys.stdin.buffer.read()))
    except (PictureError, OSError, ValueError) as e:
        sys.stderr.write("make_pictures: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
