/*
 * Per-frame pixel work for screen transitions on bottom-up 24-bit surfaces: crossfade, soft and
 * hard mask wipes, and mosaic. Each fast routine goes through fade_bytes or the soft_mask_row
 * kernel, and its reference twin walks mul_table byte by byte and must write the same bytes. State
 * carries between frames: the soft wipe keeps one `done` byte per pixel, and the hard wipe writes
 * 255 into the mask itself, so pixels already finished are skipped later.
 */
#include "graphics/effect_frames.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/pixel_kernels.h"

namespace kv {
namespace {

// Image row y sits at buffer row height-1-y.
size_t row_offset(const Surface& s, int32_t y) { return size_t(s.height - 1 - y) * size_t(s.stride); }

}  // namespace

void crossfade_frame(Surface& out, const Surface& fresh, const Surface& old, const Rect& a, uint8_t level,
                     int parity) {
  const int n = (a.right - a.left + 1) * 3;
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    const size_t off = row_offset(out, y) + size_t(a.left) * 3;
    // Parity is that of the byte's offset in the buffer.
    const int local = parity < 0 ? -1 : int((off + size_t(parity)) & 1);
    fade_bytes(fresh.pixels.data() + off, old.pixels.data() + off, out.pixels.data() + off, n, level, local);
  }
}

void crossfade_frame_reference(Surface& out, const Surface& fresh, const Surface& old, const Rect& a,
                               uint8_t level, int parity) {
  const auto& T = mul_table();
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    const size_t off = row_offset(out, y) + size_t(a.left) * 3;
    for (size_t i = off; i < off + size_t(a.right - a.left + 1) * 3; ++i) {
      if (parity >= 0 && int(i & 1) != parity) continue;
      // level weights the fresh byte and 255-level the old one. Example: level 255 gives T[255][f]
      // + T[0][o] = f.
      out.pixels[i] = uint8_t(T[level][fresh.pixels[i]] + T[255 - level][old.pixels[i]]);
    }
  }
}

void soft_mask_frame(Surface& out, const Surface& fresh, const Surface& old, const Surface& mask,
                     std::vector<uint8_t>& done, const Rect& a, int32_t k) {
  const int n = a.right - a.left + 1;
  const size_t x = size_t(a.left);
  const auto row = pixel_kernels().soft_mask_row;
  for (int32_t y = a.top; y <= a.bottom; ++y)
    row(out.row(y) + 3 * x, fresh.row(y) + 3 * x, old.row(y) + 3 * x, mask.row(y) + 3 * x,
        done.data() + size_t(y) * size_t(out.width) + x, n, k);
}

void soft_mask_frame_reference(Surface& out, const Surface& fresh, const Surface& old, const Surface& mask,
                               std::vector<uint8_t>& done, const Rect& a, int32_t k) {
  const auto& T = mul_table();
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    uint8_t* o = out.row(y);
    const uint8_t* f = fresh.row(y);
    const uint8_t* d = old.row(y);
    const uint8_t* m = mask.row(y);
    uint8_t* dn = done.data() + size_t(y) * size_t(out.width);
    for (int32_t x = a.left; x <= a.right; ++x) {
      if (dn[x]) continue;
      // e = k minus the mask's blue byte. Above 254 the fresh pixel is copied and marked done;
      // from 1 to 254 it is blended e/255 fresh; at 0 or below it is left alone. Example: k = 300,
      // m = 100 gives e = 200.
      const int32_t e = k - m[size_t(x) * 3];
      const size_t p = size_t(x) * 3;
      if (e > 254) {
        std::memcpy(o + p, f + p, 3);
        dn[x] = 1;
      } else if (e > 0) {
        for (int c = 0; c < 3; ++c) o[p + size_t(c)] = uint8_t(T[size_t(e)][f[p + size_t(c)]] + T[size_t(255 - e)][d[p + size_t(c)]]);
      }
    }
  }
}

void hard_mask_frame(Surface& out, const Surface& fresh, Surface& mask, const Rect& a, int32_t k) {
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    uint8_t* o = out.row(y);
    const uint8_t* f = fresh.row(y);
    uint8_t* m = mask.row(y);
    for (int32_t x = a.left; x <= a.right; ++x) {
      const size_t p = size_t(x) * 3;
      // A copied pixel gets mask 255, so for any k below 255 it is skipped on later frames.
      if (m[p] > k) continue;
      std::memcpy(o + p, f + p, 3);
      m[p] = 255;
    }
  }
}

void mosaic_frame(Surface& out, const Surface& from, int32_t b) {
  if (b < 1 || out.empty() || from.empty()) return;
  const int32_t w = std::min(out.width, from.width), h = std::min(out.height, from.height);
  // Buffer rows run from the bottom of the picture.
  for (int32_t by = 0; by < h; by += b) {
    for (int32_t bx = 0; bx < w; bx += b) {
      const uint8_t* c = from.pixels.data() + size_t(by) * size_t(from.stride) + size_t(bx) * 3;
      const uint8_t colour[3] = {c[0], c[1], c[2]};
      for (int32_t y = by; y < std::min(h, by + b); ++y) {
        uint8_t* row = out.pixels.data() + size_t(y) * size_t(out.stride);
        for (int32_t x = bx; x < std::min(w, bx + b); ++x) std::memcpy(row + size_t(x) * 3, colour, 3);
      }
    }
  }
}

}  // namespace kv
