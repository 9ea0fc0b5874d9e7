"""The result picture as a person sees it: kerfel draws the sample layout, headless Chromium
renders the SVG to PNG, and the pixels must show both mask colours, the grey set-aside wires,
the legend above the drawing and the layout's y axis pointing up.

Usage: test_picture.py KERFEL_BINARY SOURCE_DIR [PNG_COPY]
(PNG_COPY: where to keep the rendering, e.g. for the README.)
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

CHROMIUM = "/usr/bin/chromium"
MASK0 = (0x21, 0x66, 0xAC)
MASK1 = (0xF4, 0xA0, 0x20)
SET_ASIDE = (0xBD, 0xBD, 0xBD)
LEGEND_HEIGHT = 56


def decode_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout %r" % (header,)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + predictor) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def count(rows, colour, top, bottom):
    return sum(row.count(colour) for row in rows[top:bottom])


def main():
    kerfel, source = sys.argv[1], sys.argv[2]
    keep = sys.argv[3] if len(sys.argv) > 3 else None
    if not os.path.exists(CHROMIUM):
        print("ERROR| %s is missing: run scripts/install-deps.sh --tools" % CHROMIUM)
        return 1
    work = tempfile.mkdtemp(prefix="kerfel-picture-")
    try:
        env = dict(os.environ, PATH=os.environ.get("PATH", "") + ":" + os.path.join(source, "solver"))
        run = subprocess.run([kerfel, "-inlib", os.path.join(source, "data", "sample.ascii"), "-svg", "sample.svg"],
                             cwd=work, env=env, stdout=subprocess.PIPE, universal_newlines=True, timeout=300)
        assert run.returncode == 0, run.stdout
        svg = open(os.path.join(work, "sample.svg")).read()
        width, height = map(int, re.search(r'<svg [^>]*width="(\d+)" height="(\d+)"', svg).groups())
        png = os.path.join(work, "sample.png")
        subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync",
                        "--hide-scrollbars", "--user-data-dir=" + os.path.join(work, "profile"),
                        "--screenshot=" + png, "--window-size=%d,%d" % (width, height),
                        "file://" + os.path.join(work, "sample.svg")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
        w, h, rows = decode_png(png)
        assert (w, h) == (width, height), "rendered %dx%d, expected %dx%d" % (w, h, width, height)

        # The legend: a swatch of every colour and dark text, above the drawing.
        for name, colour in (("mask 0", MASK0), ("mask 1", MASK1), ("set aside", SET_ASIDE)):
            assert count(rows, colour, 0, LEGEND_HEIGHT) >= 100, "no %s swatch in the legend" % name
        dark = sum(1 for row in rows[:LEGEND_HEIGHT] for p in row if max(p) < 90)
        assert dark >= 300, "legend text missing (%d dark pixels)" % dark

        # The drawing: plenty of both masks and of set-aside wires.
        for name, colour in (("mask 0", MASK0), ("mask 1", MASK1), ("set aside", SET_ASIDE)):
            assert count(rows, colour, LEGEND_HEIGHT, h) >= 5000, "too few %s pixels" % name

        # y points up: the sample's top wire (y 3200..3240) is set aside, its bottom rail
        # (y 0..40) takes a mask. The first drawn row from the top is grey, the last one is not.
        drawn = [y for y in range(LEGEND_HEIGHT, h) if count(rows, SET_ASIDE, y, y + 1) + count(rows, MASK0, y, y + 1)
                 + count(rows, MASK1, y, y + 1) > width // 2]
        assert drawn, "no wide wire drawn"
        top, bottom = drawn[0], drawn[-1]
        assert count(rows, SET_ASIDE, top, top + 1) > width // 2, "top row is not the set-aside wire"
        assert count(rows, MASK0, bottom, bottom + 1) + count(rows, MASK1, bottom, bottom + 1) > width // 2, \
            "bottom row is not the masked rail"
        if keep:
            shutil.copyfile(png, keep)
        print("picture: both masks, set-aside wires and legend shown, y up")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
