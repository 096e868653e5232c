/*
 * Implements the Surface routines: cell width from the cell count and mask mode, release against
 * full reset, blank creation with padded rows, and clipped colour fills of 24-bit pixels.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstring>

namespace kv {

int32_t Surface::cell_width() const {
  // The max guards against a zero cell count. A 600-wide picture of three cells in mask mode gives
  // 100.
  int32_t w = width / std::max(1, cell_count);
  return trans_mode == kTransAlpha ? w / 2 : w;
}

void Surface::release() {
  pixels.clear();
  pixels.shrink_to_fit();
  palette.clear();
  text_image = 0;
  name.clear();
}

void Surface::reset() {
  release();
  anim_direction = 1;
  cell_count = 1;
  anim_start_ms = 0;
  alpha = -1;
  trans_mode = kTransCopy;
  current_cell = 0;
  cell_interval = 0;
  anim_mode = kAnimLoop;
  cell_durations.clear();
}

void Surface::create_blank(int32_t w, int32_t h, int32_t bit_count) {
  release();
  width = std::max(0, w);
  height = std::max(0, h);
  bits = bit_count;
  // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 · 4 = 32 bytes.
  stride = stride_for(width, bits);
  pixels.assign(size_t(stride) * size_t(height), 0);
  // Depths of 8 bits or fewer get 2^bits zeroed palette entries.
  if (bits <= 8) palette.assign(size_t(1) << bits, 0);
}

void Surface::fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colorref) {
  name.clear();
  if (pixels.empty() || bits != 24) return;
  left = std::max(0, left);
  top = std::max(0, top);
  right = std::min(width, right);
  bottom = std::min(height, bottom);
  if (left >= right || top >= bottom) return;
  // The colour reference has red in its low byte, while pixels are stored B, G, R.
  const uint8_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* p = row(y) + size_t(left) * 3;
    // A grey colour has three equal bytes, so a single memset fills the row.
    if (r == g && g == b) {
      std::memset(p, r, size_t(right - left) * 3);
      continue;
    }
    for (int32_t x = left; x < right; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

}  // namespace kv
