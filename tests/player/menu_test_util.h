// Helpers of the player-menu tests: screenshots read back as surfaces and pixel tests on them.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "archive/file_resolver.h"
#include "graphics/image_decode.h"
#include "graphics/surface.h"

namespace kv::test {

// R, G, B of a pixel.
using Rgb3 = std::array<uint8_t, 3>;

inline std::optional<Surface> read_shot(const std::string& path) {
  std::optional<std::string> bytes = read_whole_file(path);
  if (!bytes) return std::nullopt;
  Surface s;
  if (!decode_png(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), s)) return std::nullopt;
  return s;
}

inline Rgb3 rgb_at(const Surface& s, int32_t x, int32_t y) {
  const uint8_t* p = s.row(y) + size_t(x) * 3;
  return {p[2], p[1], p[0]};
}

// The bounding box of the pixels of exactly one colour in an area; left > right when none.
struct Box {
  int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int32_t count = 0;
};
inline Box find_colour(const Surface& s, Rgb3 c, int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = -1, int32_t y1 = -1) {
  if (x1 < 0) x1 = s.width - 1;
  if (y1 < 0) y1 = s.height - 1;
  Box b;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if (rgb_at(s, x, y) == c) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

// A 24-bit BMP file of one colour.
inline std::string solid_bmp(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  const int32_t stride = (w * 3 + 3) / 4 * 4, size = 54 + stride * h;
  std::string f(size_t(size), '\0');
  auto put32 = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  f[26] = 1;
  f[28] = 24;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      size_t at = 54 + size_t(y) * size_t(stride) + size_t(x) * 3;
      f[at] = char(b);
      f[at + 1] = char(g);
      f[at + 2] = char(r);
    }
  return f;
}

}  // namespace kv::test
