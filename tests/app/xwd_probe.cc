// Reads an X11 window dump (xwd) and prints what the real-window tests check: the picture's size,
// the colour of given pixels ("p X Y" prints "R G B"), and how many pixels of a rectangle are dark
// ("d X0 Y0 X1 Y1", inclusive, prints the count), how many are near a colour ("k X0 Y0 X1 Y1 R G B T"),
// and how alike two lines of text are
// ("c X0 Y0 X1 Y1 U0 V0 U1 V1 N", prints the correlation x 1000 of the ink of N characters in each
// rectangle: each line is found by its ink and cut into N cells, each cell into four quarters; the
// ink is the difference from the rectangle's corner colour, so light-on-dark and dark-on-light text
// compare). Only the 24/32-bit true-colour dumps of xwd.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int shift_of(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xwd_probe FILE [p X Y | d X0 Y0 X1 Y1]...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) return 2;
  uint32_t header = be32(b, 0), w = be32(b, 16), h = be32(b, 20), order = be32(b, 28);
  uint32_t bpp = be32(b, 44), stride = be32(b, 48);
  uint32_t rmask = be32(b, 56), gmask = be32(b, 60), bmask = be32(b, 64), ncolors = be32(b, 76);
  size_t data = size_t(header) + size_t(ncolors) * 12;
  if (bpp != 32 && bpp != 24) return 2;
  if (data + size_t(stride) * h > b.size()) return 2;
  auto pixel = [&](uint32_t x, uint32_t y, int* r, int* g, int* bl) {
    const uint8_t* p = &b[data + size_t(y) * stride + size_t(x) * (bpp / 8)];
    uint32_t v = 0;
    int n = int(bpp / 8);
    for (int i = 0; i < n; ++i) v |= uint32_t(p[order == 0 ? i : n - 1 - i]) << (8 * i);
    *r = int((v & rmask) >> shift_of(rmask));
    *g = int((v & gmask) >> shift_of(gmask));
    *bl = int((v & bmask) >> shift_of(bmask));
  };
  std::printf("%u %u\n", w, h);
  for (int i = 2; i < argc;) {
    if (!std::strcmp(argv[i], "p") && i + 2 < argc) {
      uint32_t x = uint32_t(std::atoi(argv[i + 1])), y = uint32_t(std::atoi(argv[i + 2]));
      int r = 0, g = 0, bl = 0;
      if (x < w && y < h) pixel(x, y, &r, &g, &bl);
      std::printf("%d %d %d\n", r, g, bl);
      i += 3;
    } else if (!std::strcmp(argv[i], "d") && i + 4 < argc) {
      int x0 = std::atoi(argv[i + 1]), y0 = std::atoi(argv[i + 2]), x1 = std::atoi(argv[i + 3]),
          y1 = std::atoi(argv[i + 4]);
      long dark = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          if (x < 0 || y < 0 || uint32_t(x) >= w || uint32_t(y) >= h) continue;
          int r = 0, g = 0, bl = 0;
          pixel(uint32_t(x), uint32_t(y), &r, &g, &bl);
          dark += r + g + bl < 200;
        }
      std::printf("%ld\n", dark);
      i += 5;
    } else if (!std::strcmp(argv[i], "k") && i + 8 < argc) {
      // "k X0 Y0 X1 Y1 R G B T": how many pixels of the rectangle lie within T of the colour in each
      // channel (a text colour the game uses for one kind of text only).
      int x0 = std::atoi(argv[i + 1]), y0 = std::atoi(argv[i + 2]), x1 = std::atoi(argv[i + 3]),
          y1 = std::atoi(argv[i + 4]);
      int want[3] = {std::atoi(argv[i + 5]), std::atoi(argv[i + 6]), std::atoi(argv[i + 7])};
      int t = std::atoi(argv[i + 8]);
      long near = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          if (x < 0 || y < 0 || uint32_t(x) >= w || uint32_t(y) >= h) continue;
          int c[3] = {0, 0, 0};
          pixel(uint32_t(x), uint32_t(y), &c[0], &c[1], &c[2]);
          near += std::abs(c[0] - want[0]) <= t && std::abs(c[1] - want[1]) <= t && std::abs(c[2] - want[2]) <= t;
        }
      std::printf("%ld\n", near);
      i += 9;
    } else if (!std::strcmp(argv[i], "c") && i + 9 < argc) {
      int n = std::max(1, std::atoi(argv[i + 9]));
      auto lum = [&](int x, int y) {
        int r = 0, g = 0, bl = 0;
        if (x >= 0 && y >= 0 && uint32_t(x) < w && uint32_t(y) < h) pixel(uint32_t(x), uint32_t(y), &r, &g, &bl);
        return r + g + bl;
      };
      // The ink of one line of text: 4 quarters per character cell, left to right. The background
      // is the rectangle's commonest colour; rows that are mostly "ink" are other backgrounds (a
      // title bar), not text.
      auto profile = [&](int x0, int y0, int x1, int y1) {
        std::vector<int> count(766, 0);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) ++count[size_t(lum(x, y))];
        int bg = int(std::max_element(count.begin(), count.end()) - count.begin());
        auto ink = [&](int x, int y) {
          int d = std::abs(lum(x, y) - bg);
          return d > 60 ? d : 0;
        };
        // Columns that are all "ink" lie outside the box holding the text: the rectangle shrinks to the
        // run of other columns around its middle.
        auto outside = [&](int x) {
          int n_ink = 0;
          for (int y = y0; y <= y1; ++y) n_ink += ink(x, y) != 0;
          return n_ink * 10 >= (y1 - y0 + 1) * 9;
        };
        int cx = (x0 + x1) / 2, lo = cx, hi = cx;
        while (lo > x0 && !outside(lo - 1)) --lo;
        while (hi < x1 && !outside(hi + 1)) ++hi;
        x0 = lo, x1 = hi;
        int width = x1 - x0 + 1;
        std::vector<long> row(size_t(y1 - y0 + 1), 0);
        std::vector<int> inked(row.size(), 0);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x)
            if (int v = ink(x, y)) row[size_t(y - y0)] += v, ++inked[size_t(y - y0)];
        // Of the bands of text rows, the line is the one whose ink spans widest (a button's face or a
        // title is narrower than a line of nine characters).
        int t = -1, b = -1, best = 0;
        auto text_row = [&](int r) { return inked[size_t(r)] > 0 && inked[size_t(r)] * 10 < width * 8; };
        for (int y = 0; y < int(row.size());) {
          if (!text_row(y)) {
            ++y;
            continue;
          }
          int start = y;
          while (y < int(row.size()) && (text_row(y) || (y + 1 < int(row.size()) && text_row(y + 1)))) ++y;
          int l = x1 + 1, r = x0 - 1;
          for (int yy = start + y0; yy < y + y0; ++yy)
            for (int x = x0; x <= x1; ++x)
              if (ink(x, yy)) l = std::min(l, x), r = std::max(r, x);
          if (r - l + 1 > best) best = r - l + 1, t = start + y0, b = y - 1 + y0;
        }
        std::vector<double> v(size_t(4 * n), 0.0);
        if (t < 0) return v;
        int l = x1 + 1, r = x0 - 1;
        for (int y = t; y <= b; ++y)
          for (int x = x0; x <= x1; ++x)
            if (ink(x, y)) l = std::min(l, x), r = std::max(r, x);
        if (l > r) return v;
        double cw = double(r - l + 1) / n, mid = (t + b) / 2.0;
        for (int y = t; y <= b; ++y)
          for (int x = l; x <= r; ++x) {
            int c = std::min(n - 1, int((x - l) / cw));
            int q = (x - l - c * cw >= cw / 2 ? 1 : 0) + (y > mid ? 2 : 0);
            v[size_t(4 * c + q)] += ink(x, y);
          }
        return v;
      };
      std::vector<double> a = profile(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                                      std::atoi(argv[i + 4]));
      std::vector<double> c = profile(std::atoi(argv[i + 5]), std::atoi(argv[i + 6]), std::atoi(argv[i + 7]),
                                      std::atoi(argv[i + 8]));
      double ma = 0, mc = 0;
      for (size_t k = 0; k < a.size(); ++k) ma += a[k], mc += c[k];
      ma /= double(a.size()), mc /= double(c.size());
      double sab = 0, saa = 0, scc = 0;
      for (size_t k = 0; k < a.size(); ++k) {
        sab += (a[k] - ma) * (c[k] - mc);
        saa += (a[k] - ma) * (a[k] - ma);
        scc += (c[k] - mc) * (c[k] - mc);
      }
      double corr = saa > 0 && scc > 0 ? sab / std::sqrt(saa * scc) : 0;
      std::printf("%d\n", int(std::lround(corr * 1000)));
      i += 10;
    } else {
      return 2;
    }
  }
  return 0;
}
