#!/usr/bin/env python3
"""Writes the demo game's small pictures (24-bit BMP files) into demo/pics/, and with the path of a
built kalvoret-arc also demo/arc.kva, an archive holding pics\\badge.bmp stored as SPB.

Run from the repository root: python3 scripts/make_demo_pictures.py [build/check/kalvoret-arc]
"""
import os
import struct
import subprocess
import sys
import tempfile


def bmp(width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def sky(x, y):
    return (40 + y // 3, 80 + y // 2, 200 - y // 4)


def ball(x, y):
    # A disc on a magenta key background; the cell index changes its colour (three cells of 32 pixels).
    cell, cx = divmod(x, 32)
    inside = (cx - 16) ** 2 + (y - 16) ** 2 < 14 ** 2
    colours = [(230, 60, 60), (60, 200, 80), (70, 110, 240)]
    return colours[cell] if inside else (255, 0, 255)


def badge(x, y):
    # A ring of colour bands on a black key background (the top-left pixel is the key).
    d2 = (x - 32) ** 2 + (y - 32) ** 2
    if not 18 ** 2 <= d2 < 30 ** 2:
        return (0, 0, 0)
    band = (x + y) // 8 % 3
    return [(250, 210, 60), (250, 250, 250), (90, 200, 230)][band]


def button(shape, colour):
    """A picture button of two 96 x 64 cells: the shape on a dark plate, then lit up for the mouse-over
    cell. The top-left pixel (magenta) is the see-through key colour."""
    def pixel(x, y):
        cell, cx = divmod(x, 96)
        if cx == 0 and y == 0:
            return (255, 0, 255)
        dx, dy = cx - 48, y - 32
        if shape == "disc":
            inside = dx * dx + dy * dy < 20 ** 2
        elif shape == "square":
            inside = abs(dx) < 18 and abs(dy) < 18
        else:
            inside = dy > -20 and dy < 18 and abs(dx) * 2 < (dy + 20) * 1.2
        edge = cx < 3 or cx > 92 or y < 3 or y > 60
        if cell == 1:
            if edge:
                return (255, 255, 255)
            return colour if inside else (70, 80, 110)
        if edge:
            return (90, 90, 110)
        return tuple(c // 2 for c in colour) if inside else (30, 34, 48)
    return bmp(192, 64, pixel)


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "demo", "pics")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "sky.bmp"), "wb") as f:
        f.write(bmp(160, 120, sky))
    with open(os.path.join(out, "ball.bmp"), "wb") as f:
        f.write(bmp(96, 32, ball))
    buttons = [("disc", (240, 90, 80)), ("square", (90, 210, 110)), ("triangle", (90, 150, 250))]
    for k, (shape, colour) in enumerate(buttons, 1):
        with open(os.path.join(out, "button%d.bmp" % k), "wb") as f:
            f.write(button(shape, colour))
    if len(sys.argv) > 1:
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, "pics"))
            with open(os.path.join(tmp, "pics", "badge.bmp"), "wb") as f:
                f.write(bmp(64, 64, badge))
            archive = os.path.join(out, "..", "arc.kva")
            subprocess.run([sys.argv[1], "create", "--bmp", "spb", tmp, archive], check=True)


if __name__ == "__main__":
    main()
