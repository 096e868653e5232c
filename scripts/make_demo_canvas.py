"""A small RGB canvas for drawing the demo game's pictures by code: gradients, discs, polygons, glows,
silhouettes of hills and trees, and star fields. Pictures are written through ffmpeg (JPEG for the
backgrounds, PNG for pictures that carry a mask), so no imaging library is needed."""
import math
import random
import subprocess


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.w, self.h = width, height
        self.px = bytearray(bytes(colour) * (width * height))

    def get(self, x, y):
        i = (y * self.w + x) * 3
        return self.px[i], self.px[i + 1], self.px[i + 2]

    def put(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            if a >= 1.0:
                self.px[i:i + 3] = bytes(c)
            elif a > 0:
                p = self.px
                p[i] = int(p[i] + (c[0] - p[i]) * a)
                p[i + 1] = int(p[i + 1] + (c[1] - p[i + 1]) * a)
                p[i + 2] = int(p[i + 2] + (c[2] - p[i + 2]) * a)

    def add(self, x, y, c, a):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            p = self.px
            p[i] = min(255, int(p[i] + c[0] * a))
            p[i + 1] = min(255, int(p[i + 1] + c[1] * a))
            p[i + 2] = min(255, int(p[i + 2] + c[2] * a))

    def span(self, x0, x1, y, c):
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        if x1 > x0 and 0 <= y < self.h:
            i = (y * self.w + x0) * 3
            self.px[i:i + (x1 - x0) * 3] = bytes(c) * (x1 - x0)

    def vgradient(self, stops, top=0, bottom=None):
        """Rows from top to bottom coloured through stops [(fraction, (r, g, b)), ...]."""
        bottom = self.h if bottom is None else bottom
        for y in range(top, bottom):
            f = (y - top) / max(1, bottom - top - 1)
            for k in range(len(stops) - 1):
                (f0, c0), (f1, c1) = stops[k], stops[k + 1]
                if f0 <= f <= f1:
                    self.span(0, self.w, y, mix(c0, c1, (f - f0) / max(1e-9, f1 - f0)))
                    break

    def rect(self, x0, y0, x1, y1, c, a=1.0):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            if a >= 1.0:
                self.span(x0, x1, y, c)
            else:
                for x in range(max(0, int(x0)), min(self.w, int(x1))):
                    self.put(x, y, c, a)

    def disc(self, cx, cy, r, c, a=1.0):
        """A filled circle with a one-pixel soft edge."""
        for y in range(max(0, int(cy - r - 1)), min(self.h, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(self.w, int(cx + r + 2))):
                d = math.hypot(x - cx, y - cy)
                if d <= r + 0.5:
                    self.put(x, y, c, a * min(1.0, r + 0.5 - d))

    def ellipse(self, cx, cy, rx, ry, c, a=1.0):
        for y in range(max(0, int(cy - ry - 1)), min(self.h, int(cy + ry + 2))):
            for x in range(max(0, int(cx - rx - 1)), min(self.w, int(cx + rx + 2))):
                d = math.hypot((x - cx) / rx, (y - cy) / ry)
                if d <= 1.0:
                    self.put(x, y, c, a * min(1.0, (1.0 - d) * min(rx, ry) + 0.3))

    def glow(self, cx, cy, r, c, strength=1.0):
        """Light added around a point, fading with the square of the distance's fraction of r."""
        for y in range(max(0, int(cy - r)), min(self.h, int(cy + r + 1))):
            for x in range(max(0, int(cx - r)), min(self.w, int(cx + r + 1))):
                d = math.hypot(x - cx, y - cy) / r
                if d < 1.0:
                    self.add(x, y, c, strength * (1.0 - d) ** 2)

    def polygon(self, points, c, a=1.0):
        """Even-odd scanline fill."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for k in range(len(points)):
                (x0, y0), (x1, y1) = points[k], points[(k + 1) % len(points)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                if a >= 1.0:
                    self.span(round(xs[k]), round(xs[k + 1]), y, c)
                else:
                    for x in range(max(0, round(xs[k])), min(self.w, round(xs[k + 1]))):
                        self.put(x, y, c, a)

    def ridge(self, height_at, c, haze=None):
        """Everything below the curve y = height_at(x) is filled: a hill or skyline silhouette. With a haze
        colour the top rows of the silhouette fade from it, as distant land seen through air."""
        for x in range(self.w):
            top = int(height_at(x))
            for y in range(max(0, top), self.h):
                if haze and y - top < 24:
                    self.put(x, y, mix(haze, c, (y - top) / 24))
                else:
                    i = (y * self.w + x) * 3
                    self.px[i:i + 3] = bytes(c)

    def stars(self, count, seed, top, bottom, brightness=1.0):
        rnd = random.Random(seed)
        for _ in range(count):
            x, y = rnd.randrange(self.w), rnd.randrange(top, bottom)
            b = rnd.random() ** 3 * brightness
            tint = rnd.choice([(255, 255, 255), (255, 240, 210), (210, 225, 255)])
            self.add(x, y, tint, 0.35 + 0.65 * b)
            if b > 0.5:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    self.add(x + dx, y + dy, tint, 0.35 * b)

    def pine(self, x, base, height, c):
        """A fir tree: stacked triangles on a short trunk."""
        tiers = 4
        for k in range(tiers):
            top = base - height + k * height * 0.2
            half = height * (0.12 + 0.07 * k)
            self.polygon([(x, top), (x + half, top + height * 0.34), (x - half, top + height * 0.34)], c)
        self.rect(x - height * 0.03, base - height * 0.12, x + height * 0.03, base + 2, c)

    def save(self, path, quality=3):
        fmt = ["-q:v", str(quality)] if path.endswith(".jpg") else []
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
                        "-s", "%dx%d" % (self.w, self.h), "-i", "-"] + fmt + ["-frames:v", "1", path],
                       input=bytes(self.px), check=True)


class Figure:
    """A standing picture drawn twice as large and halved for smooth edges; saved as one image whose right
    half is the mask (black where the figure is, white where the background shows)."""

    def __init__(self, width, height):
        self.big = Canvas(width * 2, height * 2, (0, 0, 0))
        self.cover = Canvas(width * 2, height * 2, (0, 0, 0))
        self.w, self.h = width, height

    def ellipse(self, cx, cy, rx, ry, c):
        self.big.ellipse(cx * 2, cy * 2, rx * 2, ry * 2, c)
        self.cover.ellipse(cx * 2, cy * 2, rx * 2, ry * 2, (255, 255, 255))

    def polygon(self, points, c):
        pts = [(x * 2, y * 2) for x, y in points]
        self.big.polygon(pts, c)
        self.cover.polygon(pts, (255, 255, 255))

    def detail(self, shape, *args):
        """Paint over the figure without changing its outline (eyes, mouth, buttons)."""
        getattr(self.big, shape)(*args)

    def save(self, path):
        out = Canvas(self.w * 2, self.h)
        for y in range(self.h):
            for x in range(self.w):
                r = g = b = cov = 0
                for dy in (0, 1):
                    for dx in (0, 1):
                        p = self.big.get(2 * x + dx, 2 * y + dy)
                        r, g, b = r + p[0], g + p[1], b + p[2]
                        cov += self.cover.get(2 * x + dx, 2 * y + dy)[0]
                cov //= 4
                if cov:
                    k = 255 / (cov * 4)
                    out.put(x, y, (min(255, int(r * k)), min(255, int(g * k)), min(255, int(b * k))))
                out.put(self.w + x, y, (255 - cov,) * 3)
        out.save(path)
