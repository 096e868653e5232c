#!/usr/bin/env python3
"""Draws the demo story's 800 x 600 backgrounds (demo/pics/*.jpg) and its standing pictures
and the name plate (demo/pics/*.png, the mask in the right half) by code: sky gradients, star fields, layered hills,
silhouettes of houses, trees and the observatory, and glowing lamps.

Run from the repository root: python3 scripts/make_demo_scenes.py
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_canvas import Canvas, Figure, mix  # noqa: E402

W, H = 800, 600
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "pics")


def wave(x, parts):
    return sum(a * math.sin(x / p + s) for a, p, s in parts)


def observatory(c, x, base, scale, colour, slit=None):
    """A domed observatory on a square drum."""
    r = 46 * scale
    c.rect(x - r, base - 50 * scale, x + r, base + 1, colour)
    c.polygon([(x - r - 8 * scale, base - 50 * scale), (x + r + 8 * scale, base - 50 * scale),
               (x + r, base - 44 * scale), (x - r, base - 44 * scale)], colour)
    for y in range(int(base - 50 * scale - r), int(base - 50 * scale) + 1):
        half = math.sqrt(max(0.0, r * r - (base - 50 * scale - y) ** 2))
        c.span(x - half, x + half, y, colour)
    if slit:
        c.rect(x - 5 * scale, base - 50 * scale - r + 4, x + 5 * scale, base - 54 * scale, slit)
    c.rect(x - 8 * scale, base - 22 * scale, x + 8 * scale, base, (255, 214, 140))


def night_sky(c, seed, horizon=600, stars=900):
    c.vgradient([(0.0, (8, 10, 34)), (0.55, (24, 30, 80)), (0.85, (70, 56, 120)), (1.0, (120, 80, 130))],
                0, horizon)
    c.stars(stars, seed, 0, int(horizon * 0.9))


def title():
    c = Canvas(W, H)
    night_sky(c, 7, 600, 1400)
    # The Milky Way: a faint diagonal band of light and dense small stars.
    rnd = random.Random(3)
    for _ in range(4000):
        t = rnd.random()
        x = int(t * W)
        y = int(420 - t * 380 + rnd.gauss(0, 40))
        c.add(x, y, (200, 200, 255), rnd.random() * 0.35)
    for k in range(60):
        c.glow(k * 14, 420 - k * 14 * 380 / W, 70, (40, 40, 90), 0.12)
    c.glow(640, 110, 90, (120, 120, 160), 0.35)
    c.disc(640, 110, 34, (246, 240, 214))
    c.ridge(lambda x: 430 + wave(x, [(30, 140, 0), (14, 50, 1)]), (34, 36, 78), haze=(90, 70, 120))
    c.ridge(lambda x: 470 + wave(x, [(22, 90, 2), (8, 31, 0)]), (20, 22, 52))
    hill = lambda x: 400 + 0.0009 * (x - 210) ** 2 + wave(x, [(4, 20, 0)])
    c.ridge(hill, (10, 12, 30))
    observatory(c, 210, hill(210) + 4, 1.0, (10, 12, 30), slit=(255, 230, 170))
    for x in range(0, W, 3):
        for y in range(int(hill(x)) + 10, H, 4):
            if (x * 7 + y * 13) % 97 == 0:
                c.glow(x, y, 5, (255, 200, 120), 0.6)
    return c


def town():
    c = Canvas(W, H)
    c.vgradient([(0.0, (44, 40, 96)), (0.45, (150, 90, 130)), (0.75, (240, 150, 110)), (1.0, (250, 200, 140))],
                0, 420)
    c.stars(120, 11, 0, 140, 0.6)
    c.glow(120, 390, 220, (255, 170, 90), 0.35)
    c.ridge(lambda x: 330 + wave(x, [(20, 120, 1)]), (110, 80, 120), haze=(200, 140, 140))
    observatory(c, 560, 312, 0.45, (110, 80, 120))
    rnd = random.Random(5)
    x = 0
    while x < W:
        bw, bh = rnd.randint(60, 130), rnd.randint(130, 260)
        top = 470 - bh
        col = (40 + rnd.randint(0, 14), 30 + rnd.randint(0, 10), 56 + rnd.randint(0, 14))
        c.rect(x, top, x + bw - 4, 600, col)
        c.polygon([(x - 6, top), (x + bw // 2, top - 30), (x + bw + 2, top)], col)
        for wy in range(top + 20, 440, 36):
            for wx in range(x + 12, x + bw - 24, 30):
                if rnd.random() < 0.55:
                    c.rect(wx, wy, wx + 14, wy + 18, (255, 206, 120))
                    c.glow(wx + 7, wy + 9, 26, (255, 150, 60), 0.18)
        x += bw + rnd.randint(0, 10)
    c.vgradient([(0.0, (70, 56, 80)), (1.0, (28, 22, 40))], 470, 600)
    for lx in (150, 470, 760):
        c.rect(lx - 3, 300, lx + 3, 520, (20, 16, 28))
        c.rect(lx - 16, 296, lx + 16, 304, (20, 16, 28))
        c.glow(lx, 312, 120, (255, 190, 110), 0.5)
        c.disc(lx, 310, 8, (255, 240, 200))
    return c


def slope():
    c = Canvas(W, H)
    night_sky(c, 17, 380, 700)
    c.ridge(lambda x: 250 + wave(x, [(26, 110, 0), (10, 37, 2)]), (30, 36, 74), haze=(70, 66, 120))
    observatory(c, 610, 236 + wave(610, [(26, 110, 0), (10, 37, 2)]) + 6, 0.5, (30, 36, 74), slit=(255, 220, 160))
    c.ridge(lambda x: 330 + wave(x, [(18, 70, 1)]), (20, 26, 54))
    rnd = random.Random(23)
    for k in range(34):
        x = rnd.randrange(-20, W + 20)
        c.pine(x, 330 + wave(x, [(18, 70, 1)]) + 8, rnd.randint(50, 90), (16, 20, 44))
    # The road climbs from the front left towards the hill, edged with snow.
    c.ridge(lambda x: 420 + wave(x, [(10, 90, 0)]), (200, 210, 235))
    road = [(-10, 600), (330, 600), (420, 440), (470, 400), (430, 400), (250, 460), (-10, 520)]
    c.polygon(road, (60, 62, 84))
    for k in range(4):
        x = 90 + k * 200
        base = 430 + wave(x, [(10, 90, 0)])
        c.pine(x, base + 150, 230, (10, 12, 26))
    for lx, ly in ((360, 430), (300, 470)):
        c.rect(lx - 2, ly - 80, lx + 2, ly, (12, 12, 24))
        c.glow(lx, ly - 80, 90, (255, 210, 150), 0.55)
        c.disc(lx, ly - 80, 5, (255, 246, 220))
    return c


def forest():
    c = Canvas(W, H)
    c.vgradient([(0.0, (4, 6, 18)), (0.6, (14, 20, 42)), (1.0, (26, 30, 60))], 0, 600)
    c.stars(260, 29, 0, 200, 0.7)
    rnd = random.Random(31)
    c.vgradient([(0.0, (120, 130, 170)), (1.0, (70, 80, 120))], 440, 600)
    for depth, colour in ((0, (34, 42, 76)), (1, (20, 26, 52)), (2, (8, 10, 24))):
        for k in range(18 - depth * 5):
            x = rnd.randrange(-40, W + 40)
            h = 150 + depth * 110 + rnd.randint(0, 50)
            c.pine(x, 440 + depth * 55, h, colour)
    for k in range(24):
        c.glow(rnd.randrange(W), rnd.randrange(260, 500), 14, (190, 255, 160), 0.5)
    return c


def dome():
    c = Canvas(W, H)
    c.vgradient([(0.0, (14, 14, 30)), (1.0, (40, 34, 52))], 0, 600)
    # The slit in the dome, open to the stars.
    c.polygon([(340, 0), (460, 0), (440, 300), (360, 300)], (10, 14, 44))
    for y in range(0, 300):
        for x in range(330, 470):
            pass
    rnd = random.Random(41)
    for _ in range(160):
        y = rnd.randrange(0, 295)
        x0 = 340 + y * 20 / 300
        x = rnd.uniform(x0, 800 - x0)
        c.add(int(x), y, (255, 255, 240), rnd.random())
    # The ribs of the dome.
    for k in range(-5, 6):
        pts = [(400 + k * 80 * (1 - t) ** 0.5 + k * 30 * t, t * 600) for t in (i / 40 for i in range(41))]
        for x, y in pts:
            c.rect(x - 3, y, x + 3, y + 16, (28, 26, 42))
    # The telescope on its pier, pointing up through the slit.
    c.rect(370, 420, 430, 600, (36, 32, 44))
    c.polygon([(360, 440), (440, 440), (430, 460), (370, 460)], (46, 42, 56))
    c.polygon([(330, 420), (370, 440), (470, 210), (430, 190)], (70, 72, 96))
    c.polygon([(425, 188), (475, 212), (484, 196), (436, 172)], (110, 112, 140))
    c.glow(120, 520, 260, (255, 170, 90), 0.35)
    c.rect(90, 500, 150, 520, (60, 40, 30))
    c.disc(120, 492, 10, (255, 220, 150))
    c.rect(0, 540, 800, 600, (26, 22, 30))
    return c


def scope(target):
    """The sky seen through the eyepiece, in a round field: a star cluster, Saturn or a galaxy."""
    c = Canvas(W, H)
    rnd = random.Random(53)
    field = Canvas(W, H, (6, 8, 22))
    field.glow(400, 300, 260, (40, 50, 110), 0.5)
    for _ in range(500 if target == "cluster" else 160):
        a, r = rnd.uniform(0, 2 * math.pi), abs(rnd.gauss(0, 90 if target == "cluster" else 200))
        field.add(int(400 + r * math.cos(a)), int(300 + r * math.sin(a)), (230, 230, 255), rnd.random())
    if target == "cluster":
        for _ in range(14):
            x, y = 400 + rnd.gauss(0, 110), 300 + rnd.gauss(0, 80)
            field.glow(x, y, 9, rnd.choice([(160, 200, 255), (255, 220, 170)]), 1.0)
    elif target == "planet":
        ring = lambda rx, ry, col: field.polygon(
            [(400 + rx * math.cos(t / 40 * math.pi), 300 + ry * math.sin(t / 40 * math.pi) - 0.3 *
              rx * math.cos(t / 40 * math.pi)) for t in range(80)], col)
        ring(150, 34, (200, 180, 140))
        ring(112, 22, (6, 8, 22))
        field.disc(400, 300, 62, (230, 200, 140))
        field.polygon([(400 + 150 * math.cos(t / 40 * math.pi), 300 + 34 * math.sin(t / 40 * math.pi) - 45 *
                        math.cos(t / 40 * math.pi)) for t in range(0, 41)] +
                      [(400 + 112 * math.cos(t / 40 * math.pi), 300 + 22 * math.sin(t / 40 * math.pi) - 33.6 *
                        math.cos(t / 40 * math.pi)) for t in range(40, -1, -1)], (200, 180, 140))
    else:
        for k in range(9000):
            r = abs(rnd.gauss(0, 1)) * 90
            a = rnd.uniform(0, 2 * math.pi)
            x, y = r * math.cos(a) * 1.9, r * math.sin(a) * 0.5
            field.add(int(400 + x * 0.94 - y * 0.34), int(300 + x * 0.34 + y * 0.94), (220, 200, 255), 0.12)
        field.glow(400, 300, 40, (255, 240, 220), 0.9)
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - 400, y - 300)
            if d < 270:
                i = (y * W + x) * 3
                c.px[i:i + 3] = field.px[i:i + 3]
            elif d < 276:
                c.put(x, y, (40, 40, 60))
    return c


def dawn():
    c = Canvas(W, H)
    c.vgradient([(0.0, (60, 80, 150)), (0.45, (190, 150, 190)), (0.7, (255, 190, 150)), (1.0, (255, 230, 180))],
                0, 460)
    c.stars(60, 61, 0, 120, 0.4)
    c.glow(520, 460, 300, (255, 200, 120), 0.6)
    c.disc(520, 470, 40, (255, 246, 220))
    c.ridge(lambda x: 400 + wave(x, [(24, 130, 0), (8, 40, 1)]), (120, 100, 150), haze=(220, 170, 180))
    hill = lambda x: 430 + 0.0012 * (x - 250) ** 2
    c.ridge(hill, (70, 60, 100), haze=(150, 120, 150))
    observatory(c, 250, hill(250) + 3, 1.1, (70, 60, 100))
    c.ridge(lambda x: 540 + wave(x, [(12, 60, 2)]), (230, 228, 245))
    return c


def hana(smile):
    f = Figure(260, 520)
    hair = (48, 32, 40)
    skin = (250, 222, 204)
    f.ellipse(130, 120, 76, 92, hair)                                 # hair behind the head
    f.polygon([(60, 120), (200, 120), (214, 330), (46, 330)], hair)   # long hair down the back
    f.polygon([(40, 520), (58, 300), (100, 250), (160, 250), (202, 300), (220, 520)], (232, 226, 214))  # coat
    f.polygon([(128, 300), (136, 300), (140, 520), (124, 520)], (200, 192, 180))                       # coat edge
    f.polygon([(116, 190), (144, 190), (146, 256), (114, 256)], skin)  # neck
    f.polygon([(76, 250), (184, 250), (196, 286), (64, 286)], (200, 46, 56))   # scarf
    f.polygon([(150, 270), (176, 272), (168, 370), (146, 366)], (200, 46, 56))  # scarf end
    f.ellipse(130, 140, 56, 68, skin)                                 # face
    f.polygon([(72, 120), (100, 70), (160, 64), (192, 120), (168, 92), (128, 100), (96, 96)], hair)  # fringe
    eye = (60, 40, 50)
    for ex in (108, 152):
        f.detail("ellipse", ex * 2, 296, 14 if not smile else 14, 18 if not smile else 8, eye)
        if not smile:
            f.detail("disc", ex * 2 + 5, 288, 4, (255, 255, 255))
    f.detail("ellipse", 94 * 2, 340, 14, 7, (250, 170, 170), 0.6)
    f.detail("ellipse", 166 * 2, 340, 14, 7, (250, 170, 170), 0.6)
    if smile:
        f.detail("ellipse", 260, 364, 18, 9, (190, 80, 90))
        f.detail("ellipse", 260, 358, 20, 8, skin)
    else:
        f.detail("rect", 250, 362, 270, 366, (190, 100, 110))
    for by in (340, 400, 460):
        f.detail("disc", 112 * 2, by * 2, 6, (150, 120, 90))
    return f


def keeper():
    f = Figure(260, 520)
    coat = (76, 84, 96)
    skin = (236, 206, 180)
    f.polygon([(34, 520), (52, 290), (96, 236), (164, 236), (208, 290), (226, 520)], coat)
    f.polygon([(96, 236), (130, 300), (164, 236)], (210, 206, 196))  # shirt
    f.ellipse(130, 150, 54, 64, skin)
    f.ellipse(130, 200, 46, 38, (226, 226, 232))                     # beard
    f.detail("ellipse", 260, 360, 18, 10, skin)
    f.polygon([(50, 104), (210, 104), (200, 92), (60, 92)], (40, 36, 40))   # hat brim
    f.polygon([(80, 96), (84, 44), (176, 44), (180, 96)], (40, 36, 40))     # hat crown
    f.detail("rect", 168, 170, 352, 180, (150, 60, 50))               # hat band
    for ex in (110, 150):
        f.detail("rect", ex * 2 - 12, 290, ex * 2 + 12, 296, (50, 40, 40))
        f.detail("disc", ex * 2, 302, 15, (200, 200, 210), 0.35)       # round glasses
    for by in (330, 390, 450):
        f.detail("disc", 130 * 2, by * 2, 7, (40, 40, 48))
    return f


def plate():
    """The name plate above the text window: a rounded, three-quarters opaque band with a light edge."""
    w, h = 200, 40
    out = Canvas(w * 2, h)
    for y in range(h):
        for x in range(w):
            # Distance outside the rounded rectangle's inner box: corners of radius 12.
            qx, qy = max(12 - x, 0, x - (w - 13)), max(12 - y, 0, y - (h - 13))
            d = math.hypot(qx, qy) - 12
            cover = max(0.0, min(1.0, 0.5 - d))
            edge = -2.5 < d <= -0.5
            out.put(x, y, (200, 190, 240) if edge else mix((60, 56, 120), (30, 30, 70), y / h))
            out.put(w + x, y, (255 - int(255 * cover * (0.95 if edge else 0.75)),) * 3)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in (("title", title), ("town", town), ("slope", slope), ("forest", forest), ("dome", dome),
                       ("dawn", dawn)):
        draw().save(os.path.join(OUT, name + ".jpg"))
    for name, target in (("scope1", "cluster"), ("scope2", "planet"), ("scope3", "galaxy")):
        scope(target).save(os.path.join(OUT, name + ".jpg"))
    hana(False).save(os.path.join(OUT, "hana1.png"))
    hana(True).save(os.path.join(OUT, "hana2.png"))
    keeper().save(os.path.join(OUT, "keeper.png"))
    plate().save(os.path.join(OUT, "plate.png"))


if __name__ == "__main__":
    main()
