/*
 * Copies and stretches pixels between 24-bit surfaces; those three routines do nothing when either
 * surface is empty or of another depth. copy_rect clips the rectangle to both surfaces. The two
 * stretches map each destination pixel back to source coordinates. KeptArea saves a clipped block
 * row by row, and put_back writes it back at the same place.
 */
#include "graphics/surface_ops.h"

#include <algorithm>
#include <cstring>

namespace kv {

void copy_rect(const Surface& src, int32_t sx, int32_t sy, Surface& dst, int32_t dx, int32_t dy, int32_t w,
               int32_t h) {
  if (src.empty() || dst.empty() || src.bits != 24 || dst.bits != 24) return;
  // A negative origin on either side moves the other origin forward and shortens the span: sx -5,
  // dx 10, w 20 becomes sx 0, dx 15, w 15.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  // The far edges are clipped against both surfaces.
  w = std::min({w, src.width - sx, dst.width - dx});
  h = std::min({h, src.height - sy, dst.height - dy});
  if (w <= 0 || h <= 0) return;
  for (int32_t j = 0; j < h; ++j)
    std::memmove(dst.row(dy + j) + size_t(dx) * 3, src.row(sy + j) + size_t(sx) * 3, size_t(w) * 3);
}

void stretch_rect(const Surface& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, Surface& dst, int32_t dx,
                  int32_t dy, int32_t dw, int32_t dh) {
  if (src.empty() || dst.empty() || src.bits != 24 || dst.bits != 24 || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
    return;
  for (int32_t j = 0; j < dh; ++j) {
    // Source row = sy + j·sh/dh, so sh 100 onto dh 50 maps row 10 to sy + 20. Rows and pixels
    // falling off either surface are skipped one by one.
    const int32_t y = dy + j, v = sy + int32_t(int64_t(j) * sh / dh);
    if (y < 0 || y >= dst.height || v < 0 || v >= src.height) continue;
    uint8_t* drow = dst.row(y);
    const uint8_t* srow = src.row(v);
    for (int32_t i = 0; i < dw; ++i) {
      const int32_t x = dx + i, u = sx + int32_t(int64_t(i) * sw / dw);
      if (x < 0 || x >= dst.width || u < 0 || u >= src.width) continue;
      std::memcpy(drow + size_t(x) * 3, srow + size_t(u) * 3, 3);
    }
  }
}

void stretch_smooth(const Surface& src, Surface& dst) {
  if (src.empty() || dst.empty() || src.bits != 24 || dst.bits != 24) return;
  for (int32_t j = 0; j < dst.height; ++j) {
    const int32_t v0 = int32_t(int64_t(j) * src.height / dst.height);
    // Each destination row averages source rows [v0, v1), always at least one. Height 480 onto 120
    // gives row 1 rows 4 to 7, and 100 onto 200 gives row 1 row 0 alone.
    const int32_t v1 = std::max(v0 + 1, int32_t(int64_t(j + 1) * src.height / dst.height));
    uint8_t* drow = dst.row(j);
    for (int32_t i = 0; i < dst.width; ++i) {
      const int32_t u0 = int32_t(int64_t(i) * src.width / dst.width);
      const int32_t u1 = std::max(u0 + 1, int32_t(int64_t(i + 1) * src.width / dst.width));
      uint32_t sum[3] = {0, 0, 0}, n = 0;
      for (int32_t v = v0; v < v1 && v < src.height; ++v)
        for (int32_t u = u0; u < u1 && u < src.width; ++u, ++n)
          for (int c = 0; c < 3; ++c) sum[c] += src.row(v)[size_t(u) * 3 + size_t(c)];
      for (int c = 0; c < 3; ++c) drow[size_t(i) * 3 + size_t(c)] = uint8_t(n ? sum[c] / n : 0);
    }
  }
}

void KeptArea::keep(const Surface& s, int32_t ax, int32_t ay, int32_t aw, int32_t ah) {
  x = std::max(ax, 0);
  y = std::max(ay, 0);
  // The area is clipped to the surface. A block lying wholly outside leaves the bytes empty, and
  // put_back then does nothing.
  w = std::min(ax + aw, s.width) - x;
  h = std::min(ay + ah, s.height) - y;
  bytes.clear();
  if (w <= 0 || h <= 0) return;
  for (int32_t r = 0; r < h; ++r) bytes.insert(bytes.end(), s.row(y + r) + size_t(x) * 3, s.row(y + r) + size_t(x + w) * 3);
}

void KeptArea::put_back(Surface& s) const {
  if (bytes.empty()) return;
  // Rows go back at the stored position with no clipping, so the surface must be at least as large
  // as the one the block was kept from.
  for (int32_t r = 0; r < h; ++r)
    std::copy_n(bytes.data() + size_t(r) * size_t(w) * 3, size_t(w) * 3, s.row(y + r) + size_t(x) * 3);
}

}  // namespace kv
