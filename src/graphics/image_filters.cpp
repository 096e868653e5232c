/*
 * Changes and reads pixels of Surface pictures. apply_filters scales each row's first-cell bytes
 * with scale: first brightness over every byte, then the colour factors over each three-byte
 * group. write_pixel_bgr turns one pixel of a 1, 4, 8, 16, 24 or 32-bit surface into blue, green,
 * red bytes, giving black for any other depth. to_24bit builds a 24-bit copy by calling it for
 * every pixel.
 */
#include "graphics/image_filters.h"

#include <algorithm>

#include "engine/engine.h"
#include "script/error_report.h"

namespace kv {

namespace {

// Factor 255 keeps the byte. Factor 128 turns 200 into 25600 / 255 = 100. Factor 510 would give
// 400, clamped to 255. A negative factor gives 0.
inline uint8_t scale(uint8_t v, int32_t factor) {
  int64_t r = int64_t(v) * factor / 255;
  return uint8_t(std::clamp<int64_t>(r, 0, 255));
}

// The bytes of a row the filters may touch: three a pixel of the visible first cell, never past the row.
size_t filter_bytes(const Surface& s) {
  return std::min(size_t(std::max(0, s.cell_width())) * 3, size_t(s.stride));
}

}  // namespace

void apply_filters(Engine& e, Surface& s, const ImageSpec& p) {
  if (s.empty()) return;
  const size_t bytes = filter_bytes(s);
  if (p.brightness) {
    for (int32_t y = 0; y < s.height; ++y) {
      uint8_t* row = s.row(y);
      for (size_t i = 0; i < bytes; ++i) row[i] = scale(row[i], *p.brightness);
    }
  }
  if (p.filter_r) {
    if (!s.palette.empty()) script_error(e, "エラー", "フルカラー画像以外ではフィルタはかけられません");
    for (int32_t y = 0; y < s.height; ++y) {
      uint8_t* row = s.row(y);
      for (size_t i = 0; i + 3 <= bytes; i += 3) {
        // Bytes are stored blue, green, red, so the first byte of each group takes filter_b.
        row[i] = scale(row[i], *p.filter_b);
        row[i + 1] = scale(row[i + 1], *p.filter_g);
        row[i + 2] = scale(row[i + 2], *p.filter_r);
      }
    }
  }
}

void write_pixel_bgr(uint8_t* out, const Surface& s, int32_t x, int32_t y) {
  out[0] = out[1] = out[2] = 0;
  if (s.empty() || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  const uint8_t* row = s.row(y);
  uint32_t rgb = 0;
  switch (s.bits) {
    case 1: case 4: case 8: {
      const int bits = s.bits;
      const size_t bit = size_t(x) * size_t(bits);
      // Indices are packed from the high bit. At 4 bits, x = 3 is bit 12: byte 1, shift 0, so the
      // low nibble. An index past the palette gives black.
      const uint32_t idx = (row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
      rgb = idx < s.palette.size() ? s.palette[idx] : 0;
      break;
    }
    case 16: {
      // 5-5-5: x rrrrr ggggg bbbbb, each widened to eight bits.
      const uint32_t v = uint32_t(row[size_t(x) * 2]) | uint32_t(row[size_t(x) * 2 + 1]) << 8;
      auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
      rgb = widen((v >> 10) & 31) << 16 | widen((v >> 5) & 31) << 8 | widen(v & 31);
      break;
    }
    case 24: {
      const uint8_t* p = row + size_t(x) * 3;
      rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      break;
    }
    case 32: {
      const uint8_t* p = row + size_t(x) * 4;
      rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      break;
    }
    default: return;
  }
  out[0] = uint8_t(rgb);
  out[1] = uint8_t(rgb >> 8);
  out[2] = uint8_t(rgb >> 16);
}

Surface to_24bit(const Surface& s) {
  Surface out;
  out.create_blank(s.width, s.height, 24);
  for (int32_t y = 0; y < s.height; ++y) {
    uint8_t* row = out.row(y);
    for (int32_t x = 0; x < s.width; ++x) write_pixel_bgr(row + size_t(x) * 3, s, x, y);
  }
  return out;
}

}  // namespace kv
