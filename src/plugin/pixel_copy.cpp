/*
 * Copies engine surfaces into the 24-bit bottom-up pixel layout that plug-ins use, either into a
 * plug-in's DC or into a newly allocated DIB. convert walks image rows from the top and writes
 * each one to the row the caller's function names, which flips the order. 24-bit rows are copied
 * as they are, and other depths go pixel by pixel through read_bgr.
 */
#include "plugin/pixel_copy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

// Pixel x of a source row as B, G, R.
void read_bgr(const Surface& s, const uint8_t* row, int32_t x, uint8_t* out) {
  uint32_t rgb = 0;
  switch (s.bits) {
    case 24:
      std::memcpy(out, row + size_t(x) * 3, 3);
      return;
    case 32:
      std::memcpy(out, row + size_t(x) * 4, 3);
      return;
    case 16: {
      // A 16-bit pixel is little-endian 5-5-5, and five widens a channel by repeating its top
      // bits: 31 gives 255 and 16 gives 132.
      const uint32_t v = uint32_t(row[size_t(x) * 2]) | uint32_t(row[size_t(x) * 2 + 1]) << 8;
      const auto five = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
      out[0] = five(v & 31);
      out[1] = five((v >> 5) & 31);
      out[2] = five((v >> 10) & 31);
      return;
    }
    // An index past the palette's end reads as zero, which is black.
    case 8: rgb = row[x] < s.palette.size() ? s.palette[row[x]] : 0; break;
    case 4: {
      // An even x sits in the high nibble: x = 3 reads the low nibble of byte 1.
      const uint32_t i = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      rgb = i < s.palette.size() ? s.palette[i] : 0;
      break;
    }
    case 1: {
      const uint32_t i = (row[x / 8] >> (7 - x % 8)) & 1;
      rgb = i < s.palette.size() ? s.palette[i] : 0;
      break;
    }
    default: break;
  }
  // Palette entries hold blue in the low byte, which matches the B, G, R order of out.
  out[0] = uint8_t(rgb);
  out[1] = uint8_t(rgb >> 8);
  out[2] = uint8_t(rgb >> 16);
}

// Copies w x h pixels from the top of `src` into rows of 24-bit pixels: `dst_row(y)` for image row y.
template <class RowOf>
void convert(const Surface& src, int32_t w, int32_t h, RowOf dst_row) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src.row(y);
    uint8_t* d = dst_row(y);
    if (src.bits == 24) {
      std::memcpy(d, s, size_t(w) * 3);
      continue;
    }
    for (int32_t x = 0; x < w; ++x) read_bgr(src, s, x, d + size_t(x) * 3);
  }
}

}  // namespace

void copy_to_dc(const Surface& src, const KalvDC& dc) {
  if (src.empty()) return;
  // Only the overlap of the surface and the DC is written.
  const int32_t w = std::min(src.width, dc.width), h = std::min(src.height, dc.height);
  convert(src, w, h, [&](int32_t y) { return dc.pixels + size_t(dc.height - 1 - y) * size_t(dc.stride); });
}

bool copy_to_dib(const Surface& src, KalvDIB& dib) {
  if (src.empty() || src.width <= 0 || src.height <= 0) return false;
  const size_t stride = size_t(KALV_STRIDE(src.width));
  // calloc leaves the row padding zeroed, and the caller must release bits with free, as FreeDIB
  // does.
  auto* bits = static_cast<unsigned char*>(std::calloc(stride, size_t(src.height)));
  if (!bits) return false;
  convert(src, src.width, src.height, [&](int32_t y) { return bits + size_t(src.height - 1 - y) * stride; });
  dib.width = src.width;
  dib.height = src.height;
  dib.colors = src.bits <= 8 ? int(src.palette.size()) : 0;
  dib.bits = bits;
  return true;
}

}  // namespace kv
