#!/usr/bin/env python3
"""Writes the demo game's small pictures (24-bit BMP files) into demo/pics/ (the projector's slide and
its planets, the telescope's picture buttons) and its wait marks demo/cursor0.bmp and cursor1.bmp, and with the path of a
built kalvoret-arc also demo/arc.kva, an archive holding pics\\badge.bmp stored as SPB.

Run from the repository root: python3 scripts/make_demo_pictures.py [build/check/kalvoret-arc]
"""
import math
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


def star_points(cx, cy, outer, inner, points=5):
    pts = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.pi * k / points - math.pi / 2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def inside_polygon(x, y, pts):
    inside = False
    for k in range(len(pts)):
        (x0, y0), (x1, y1) = pts[k], pts[(k + 1) % len(pts)]
        if (y0 <= y < y1) or (y1 <= y < y0):
            if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
    return inside


def button(shape, colour):
    """A picture button of two 96 x 64 cells showing what the telescope can be pointed at: dim on a dark
    plate, then lit up for the mouse-over cell. The top-left pixel (magenta) is the see-through key."""
    cluster = [(-18, -8), (-6, -14), (8, -10), (16, 2), (2, 4), (-10, 10), (20, 14)]

    def pixel(x, y):
        cell, cx = divmod(x, 96)
        if cx == 0 and y == 0:
            return (255, 0, 255)
        dx, dy = cx - 48, y - 32
        if shape == "cluster":
            inside = any((dx - px) ** 2 + (dy - py) ** 2 < 4 ** 2 for px, py in cluster)
        elif shape == "planet":
            inside = dx * dx + dy * dy < 13 ** 2 or (abs(dy + dx * 0.25) < 3 and abs(dx) < 26 and
                                                     dx * dx + dy * dy > 10 ** 2)
        else:
            inside = (dx * dx) / 26 ** 2 + (dy + dx * 0.3) ** 2 / 7 ** 2 < 1 or dx * dx + dy * dy < 6 ** 2
        edge = cx < 3 or cx > 92 or y < 3 or y > 60
        if cell == 1:
            if edge:
                return (255, 236, 170)
            return colour if inside else (40, 48, 92)
        if edge:
            return (70, 76, 110)
        return tuple(c * 2 // 3 for c in colour) if inside else (16, 20, 44)
    return bmp(192, 64, pixel)


def cursor(kind):
    """A wait mark of three 24 x 24 cells that the engine animates beside the text: a twinkling star for
    a click wait, a small moon that waxes for the end of a page. Magenta (the top-left pixel) is
    see-through."""
    def pixel(x, y):
        cell, cx = divmod(x, 24)
        dx, dy = cx - 12 + 0.5, y - 12 + 0.5
        if kind == "star":
            size = (9, 11, 7)[cell]
            if inside_polygon(dx, dy, star_points(0, 0, size, size * 0.45)):
                return (255, 236, 150) if cell != 1 else (255, 255, 220)
        else:
            if dx * dx + dy * dy < 8 ** 2 and (dx - 5 + 3 * cell) ** 2 + (dy + 2) ** 2 > 7 ** 2:
                return (250, 240, 200)
        return (255, 0, 255)
    return bmp(72, 24, pixel)


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "demo", "pics")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "sky.bmp"), "wb") as f:
        f.write(bmp(160, 120, sky))
    with open(os.path.join(out, "ball.bmp"), "wb") as f:
        f.write(bmp(96, 32, ball))
    buttons = [("cluster", (170, 200, 255)), ("planet", (250, 210, 140)), ("galaxy", (230, 190, 255))]
    for k, (shape, colour) in enumerate(buttons, 1):
        with open(os.path.join(out, "button%d.bmp" % k), "wb") as f:
            f.write(button(shape, colour))
    for name, kind in (("cursor0.bmp", "star"), ("cursor1.bmp", "moon")):
        with open(os.path.join(out, "..", name), "wb") as f:
            f.write(cursor(kind))
    if len(sys.argv) > 1:
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, "pics"))
            with open(os.path.join(tmp, "pics", "badge.bmp"), "wb") as f:
                f.write(bmp(64, 64, badge))
            archive = os.path.join(out, "..", "arc.kva")
            subprocess.run([sys.argv[1], "create", "--bmp", "spb", tmp, archive], check=True)


if __name__ == "__main__":
    main()
