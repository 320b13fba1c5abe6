#!/usr/bin/env python3
"""Draws the program's icon from its own glyphs and colours.

The icon is a piece of the program's screen: the screen background, a gradient bar
along the top and the bottom (the bars of rows 3 and 5, green falling from left to
right), and between them the screen font's "6" in white, magnified in whole pixels.

Writes, from screen/base/glyphs.cpp and lister/lister.h:
  packaging/icons/hicolor/<S>x<S>/apps/combinaciones.png   S = 16 ... 256
  packaging/icons/hicolor/scalable/apps/combinaciones.svg
  packaging/windows/combinaciones.ico                      16, 24, 32, 48, 256 for Windows

The desktop entry and the applications menu show it; the program's window itself keeps the
platform's standard application icon.

With --web DIR it writes instead the icons of the web page's manifest, which the web build
makes into its site folder (web/site.cmake):
  DIR/combinaciones-192.png, DIR/combinaciones-512.png    the icon as it is
  DIR/combinaciones-maskable-512.png                      the icon inside the middle of a
                                                          screen-background square, for
                                                          launchers that cut it to a circle

usage: tools/make_icon.py [--web DIR]   (from anywhere; Python's standard library only)
"""
import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
WEB_SIZES = [192, 512]
MASKABLE_SIZE = 512
GLYPH = 0x36  # "6"


def read_glyph(code):
    """Pixel rows of one glyph of the screen font, as lists of 0/1, cut to its ink."""
    with open(os.path.join(ROOT, "screen/base/glyphs.cpp")) as source:
        match = re.search(r"\{([^}]*)\},\s*// 0x%02X " % code, source.read())
    if not match:
        sys.exit("glyph 0x%02X not found in screen/base/glyphs.cpp" % code)
    rows = [int(v, 16) for v in match.group(1).split(",")]
    bits = [[(row >> (7 - x)) & 1 for x in range(8)] for row in rows]
    ink_rows = [y for y, row in enumerate(bits) if any(row)]
    ink_cols = [x for x in range(8) if any(row[x] for row in bits)]
    return [row[ink_cols[0] : ink_cols[-1] + 1] for row in bits[ink_rows[0] : ink_rows[-1] + 1]]


def read_colour(name):
    with open(os.path.join(ROOT, "lister/lister.h")) as source:
        match = re.search(r"ColourValue %s = 0x([0-9A-Fa-f]{6});" % name, source.read())
    if not match:
        sys.exit("colour %s not found in lister/lister.h" % name)
    return int(match.group(1), 16)


def bar_colour(x, size):
    """The bar's colour under icon column x: cell i of the 100 has green 255 - 2i."""
    cell = 1 + x * 100 // size
    return (255 - 2 * cell) << 8 | 0x88


class Layout:
    """Where the bars and the glyph stand in an icon of `size` pixels."""

    def __init__(self, size, glyph):
        self.size = size
        self.bar = max(2, round(size / 8))  # height of each bar
        gap = size // 32  # background between a bar and the glyph
        room = size - 2 * self.bar - 2 * gap
        self.scale = max(1, room // len(glyph))
        self.glyph_w = len(glyph[0]) * self.scale
        self.glyph_h = len(glyph) * self.scale
        self.left = (size - self.glyph_w) // 2
        self.top = (size - self.glyph_h) // 2


def draw(size, glyph, background, ink):
    """The icon as rows of 0xRRGGBB."""
    layout = Layout(size, glyph)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            if y < layout.bar or y >= size - layout.bar:
                colour = bar_colour(x, size)
            else:
                colour = background
                gx, gy = x - layout.left, y - layout.top
                if 0 <= gx < layout.glyph_w and 0 <= gy < layout.glyph_h:
                    if glyph[gy // layout.scale][gx // layout.scale]:
                        colour = ink
            row.append(colour)
        pixels.append(row)
    return pixels


def maskable(size, glyph, background, ink):
    """The icon for a launcher that cuts it to a shape of its own: the whole square in the
    screen's background, the icon in its middle, 9/16 of the side, so that its corners stay
    inside the circle of 4/5 of the side that every such shape keeps."""
    inner = size * 9 // 16
    offset = (size - inner) // 2
    icon = draw(inner, glyph, background, ink)
    pixels = [[background] * size for _ in range(size)]
    for y, row in enumerate(icon):
        pixels[offset + y][offset : offset + inner] = row
    return pixels


def png(pixels):
    """An opaque 8-bit RGB PNG, without time stamps, so the same icon gives the same bytes."""
    height, width = len(pixels), len(pixels[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(
        b"\0" + b"".join(struct.pack(">I", c)[1:] for c in row) for row in pixels
    )
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def svg(glyph, background, ink):
    """The 256-pixel layout as vector shapes: the bars as gradients, the glyph as squares."""
    size = 256
    layout = Layout(size, glyph)
    first, last = bar_colour(0, size), bar_colour(size - 1, size)
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % (size, size, size, size),
        '<defs><linearGradient id="bar" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#%06X"/><stop offset="1" stop-color="#%06X"/>'
        "</linearGradient></defs>" % (first, last),
        '<rect width="%d" height="%d" fill="#%06X"/>' % (size, size, background),
        '<rect width="%d" height="%d" fill="url(#bar)"/>' % (size, layout.bar),
        '<rect y="%d" width="%d" height="%d" fill="url(#bar)"/>'
        % (size - layout.bar, size, layout.bar),
        '<g fill="#%06X">' % ink,
    ]
    for gy, row in enumerate(glyph):
        for gx, on in enumerate(row):
            if on:
                out.append(
                    '<rect x="%d" y="%d" width="%d" height="%d"/>'
                    % (layout.left + gx * layout.scale, layout.top + gy * layout.scale,
                       layout.scale, layout.scale)
                )
    out += ["</g>", "</svg>", ""]
    return "\n".join(out)


def ico(pngs):
    """A Windows icon holding PNG images (Windows Vista and later read those)."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries, images = b"", b""
    for size, data in pngs:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        images += data
    return header + entries + images


def write(path, data):
    path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode())


def write_web(folder, glyph, background, ink):
    """The web manifest's icons, into folder (the web build's site)."""
    os.makedirs(folder, exist_ok=True)
    for name, pixels in [
        ("combinaciones-%d.png" % size, draw(size, glyph, background, ink)) for size in WEB_SIZES
    ] + [
        ("combinaciones-maskable-%d.png" % MASKABLE_SIZE,
         maskable(MASKABLE_SIZE, glyph, background, ink))
    ]:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(pixels))


def main():
    glyph = read_glyph(GLYPH)
    background = read_colour("ScreenBackground")
    ink = read_colour("White")
    if len(sys.argv) == 3 and sys.argv[1] == "--web":
        write_web(sys.argv[2], glyph, background, ink)
        return
    if len(sys.argv) != 1:
        sys.exit("usage: tools/make_icon.py [--web DIR]")
    for size in SIZES:
        write(
            "packaging/icons/hicolor/%dx%d/apps/combinaciones.png" % (size, size),
            png(draw(size, glyph, background, ink)),
        )
    write("packaging/icons/hicolor/scalable/apps/combinaciones.svg", svg(glyph, background, ink))
    write(
        "packaging/windows/combinaciones.ico",
        ico([(size, png(draw(size, glyph, background, ink))) for size in (16, 24, 32, 48, 256)]),
    )


if __name__ == "__main__":
    main()
