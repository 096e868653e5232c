// Reads an X11 window dump (xwd) and prints what the real-window tests check: the picture's size,
// the colour of given pixels ("p X Y" prints "R G B"), and how many pixels of a rectangle are dark
// ("d X0 Y0 X1 Y1", inclusive, prints the count). Only the 24/32-bit true-colour dumps of xwd.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    } else {
      return 2;
    }
  }
  return 0;
}
