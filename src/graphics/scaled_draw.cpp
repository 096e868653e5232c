// The scaled and rotated sprite renderer: a destination box is walked row by row in 16.16 fixed point,
// each destination pixel taking the nearest source pixel of the current cell.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/compositor.h"

namespace kv {
namespace {

// One destination box and the source walk across it, all in 16.16 fixed point.
struct AffineWalk {
  int32_t x0, y0, x1, y1;   // destination box, right and bottom exclusive
  int64_t sx, sy;           // source position of (x0, y0)
  int64_t col_dx, col_dy;   // source step per destination column
  int64_t row_dx, row_dy;   // source step per destination row
};

int64_t fixed(double v) { return int64_t(v * 65536.0); }

// Blends one source pixel over `d` by the source's mode. `alpha` < 0 or >= 255 is opaque.
void blend_pixel(const uint8_t* s, uint8_t m, uint8_t* d, int32_t mode, int32_t alpha, bool additive) {
  const bool opaque = alpha < 0 || alpha >= 255;
  if (mode == kTransAlpha) {
    const uint32_t w = opaque ? 255u - m : mul255(255u - m, uint32_t(alpha));
    for (int c = 0; c < 3; ++c)
      d[c] = additive ? uint8_t(std::min<uint32_t>(255, d[c] + mul255(s[c], w)))
                      : uint8_t(mul255(s[c], w) + mul255(d[c], 255 - w));
    return;
  }
  if (opaque && !additive) {
    std::memcpy(d, s, 3);
    return;
  }
  const uint32_t w = opaque ? 255u : uint32_t(alpha);
  for (int c = 0; c < 3; ++c)
    d[c] = additive ? uint8_t(std::min<uint32_t>(255, d[c] + mul255(s[c], w)))
                    : uint8_t(mul255(s[c], w) + mul255(d[c], 255 - w));
}

// Narrows [lo, hi) to the columns i where 0 <= p0 + i * step < limit. Those columns form one
// interval because the test is linear in i; it is estimated by division and then settled by the
// exact test at both ends, so the result is exactly the columns the per-pixel test would accept.
void narrow_to_inside(int64_t p0, int64_t step, int64_t limit, int32_t& lo, int32_t& hi) {
  auto inside = [&](int64_t i) {
    const int64_t p = p0 + i * step;
    return p >= 0 && p < limit;
  };
  if (step == 0) {
    if (!inside(0)) lo = hi;
    return;
  }
  {
    const double a = double(-p0) / double(step), b = double(limit - p0) / double(step);
    const double first = std::floor(std::min(a, b)) - 1, last = std::ceil(std::max(a, b)) + 1;
    if (first > double(lo)) lo = first >= double(hi) ? hi : int32_t(first);
    if (last < double(hi)) hi = last <= double(lo) ? lo : int32_t(last);
  }
  while (lo < hi && !inside(lo)) ++lo;
  while (hi > lo && !inside(hi - 1)) --hi;
}

// `narrow` false walks every column with the per-pixel test: the reference the narrowed walk must match.
void run_walk(const Surface& src, Surface& dst, const AffineWalk& w, bool additive, bool narrow = true) {
  if (src.empty() || dst.empty() || dst.bits != 24) return;
  if (src.bits != 24 && src.bits != 8) return;
  if (src.bits == 8 && src.trans_mode == kTransAlpha) return;
  const int32_t count = std::max(1, src.cell_count);
  const int32_t col0 = std::clamp(src.current_cell, 0, count - 1) * (src.width / count);
  const int32_t cw = src.cell_width(), ch = src.height;
  if (cw < 1 || ch < 1) return;
  const int64_t limit_x = int64_t(cw) << 16, limit_y = int64_t(ch) << 16;
  const bool keyed = src.trans_mode == kTransLeftUp || src.trans_mode == kTransKey || src.trans_mode == kTransRightUp;
  uint8_t key[3];
  surface_key_bgr(src, key);
  const int32_t key_index = src.bits == 8 && keyed ? surface_key_index(src) : -1;

  // Opaque copies, the common case, take the source pixel as it is.
  const bool plain_copy = src.bits == 24 && src.trans_mode == kTransCopy && !additive &&
                          (src.alpha < 0 || src.alpha >= 255);
  int64_t row_x = w.sx, row_y = w.sy;
  for (int32_t y = w.y0; y < w.y1; ++y, row_x += w.row_dx, row_y += w.row_dy) {
    uint8_t* drow = dst.row(y);
    // Only the columns whose source position lies inside the cell are walked.
    int32_t lo = 0, hi = w.x1 - w.x0;
    if (narrow) {
      narrow_to_inside(row_x, w.col_dx, limit_x, lo, hi);
      narrow_to_inside(row_y, w.col_dy, limit_y, lo, hi);
    }
    int64_t px = row_x + int64_t(lo) * w.col_dx, py = row_y + int64_t(lo) * w.col_dy;
    if (plain_copy && narrow) {
      for (int32_t x = w.x0 + lo; x < w.x0 + hi; ++x, px += w.col_dx, py += w.col_dy)
        std::memcpy(drow + size_t(x) * 3, src.row(int32_t(py >> 16)) + size_t(col0 + int32_t(px >> 16)) * 3, 3);
      continue;
    }
    for (int32_t x = w.x0 + lo; x < w.x0 + hi; ++x, px += w.col_dx, py += w.col_dy) {
      if (px < 0 || py < 0 || px >= limit_x || py >= limit_y) continue;
      const int32_t u = int32_t(px >> 16), v = int32_t(py >> 16);
      const uint8_t* srow = src.row(v);
      uint8_t colour[3];
      if (src.bits == 24) {
        std::memcpy(colour, srow + size_t(col0 + u) * 3, 3);
        if (keyed && std::memcmp(colour, key, 3) == 0) continue;
      } else {
        const uint8_t index = srow[col0 + u];
        if (keyed && index == key_index) continue;
        const uint32_t p = index < src.palette.size() ? src.palette[index] : 0;
        colour[0] = uint8_t(p);
        colour[1] = uint8_t(p >> 8);
        colour[2] = uint8_t(p >> 16);
      }
      const uint8_t m = src.trans_mode == kTransAlpha ? srow[size_t(col0 + cw + u) * 3] : 0;
      blend_pixel(colour, m, drow + size_t(x) * 3, src.trans_mode, src.alpha, additive);
    }
  }
}

void draw_scaled_walk(const Surface& src, Surface& dst, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t rot,
                      bool additive, const Rect* clip, bool narrow);

}  // namespace

void draw_scaled(const Surface& src, Surface& dst, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t rot,
                 bool additive, const Rect* clip) {
  draw_scaled_walk(src, dst, cx, cy, sx, sy, rot, additive, clip, true);
}

void draw_scaled_reference(const Surface& src, Surface& dst, int32_t cx, int32_t cy, int32_t sx, int32_t sy,
                           int32_t rot, bool additive, const Rect* clip) {
  draw_scaled_walk(src, dst, cx, cy, sx, sy, rot, additive, clip, false);
}

namespace {

void draw_scaled_walk(const Surface& src, Surface& dst, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t rot,
                      bool additive, const Rect* clip, bool narrow) {
  if (src.empty() || dst.empty() || sx <= 0 || sy <= 0) return;
  const int32_t cw = src.cell_width(), ch = src.height;
  const double a = cw * sx * 0.01, b = ch * sy * 0.01;
  const int64_t r = int64_t(std::sqrt(a * a + b * b) * 0.5);
  AffineWalk w{};
  w.x0 = int32_t(std::max<int64_t>(0, cx - r));
  w.y0 = int32_t(std::max<int64_t>(0, cy - r));
  w.x1 = int32_t(std::min<int64_t>(dst.cell_width(), cx + r));
  w.y1 = int32_t(std::min<int64_t>(dst.height, cy + r));
  const int32_t full_x0 = w.x0, full_y0 = w.y0;
  if (clip) {
    w.x0 = std::max(w.x0, clip->left);
    w.y0 = std::max(w.y0, clip->top);
    w.x1 = std::min(w.x1, clip->right + 1);
    w.y1 = std::min(w.y1, clip->bottom + 1);
  }
  if (w.x0 >= w.x1 || w.y0 >= w.y1) return;
  const double theta = -double(rot % 360) * 0.017453292519943278;
  const double kx = sx == 100 ? 1.0 : 100.0 / sx, ky = sy == 100 ? 1.0 : 100.0 / sy;
  const double c = std::cos(theta), s = std::sin(theta);
  w.col_dx = fixed(c * kx);
  w.col_dy = fixed(-s * ky);
  w.row_dx = fixed(s * kx);
  w.row_dy = fixed(c * ky);
  // The walk starts at the unclipped box's first pixel and steps to the clipped one, so clipping
  // never changes which source pixel a destination pixel takes.
  const double ox = double(full_x0) - cx, oy = double(full_y0) - cy;
  w.sx = fixed(cw / 2 + ox * c * kx + oy * s * kx) + int64_t(w.x0 - full_x0) * w.col_dx + int64_t(w.y0 - full_y0) * w.row_dx;
  w.sy = fixed(ch / 2 - ox * s * ky + oy * c * ky) + int64_t(w.x0 - full_x0) * w.col_dy + int64_t(w.y0 - full_y0) * w.row_dy;
  run_walk(src, dst, w, additive, narrow);
}

}  // namespace

void draw_matrix(const Surface& src, Surface& dst, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                 int32_t d) {
  if (src.empty() || dst.empty()) return;
  const double det = (double(a) * d - double(b) * c) * 1e-6;
  if (std::fabs(det) < 0.001) return;
  const int32_t cw = src.cell_width(), ch = src.height;
  const int64_t half_w = std::llabs(int64_t(a) * cw / 2000) + std::llabs(int64_t(b) * ch / 2000) + 2;
  const int64_t half_h = std::llabs(int64_t(c) * cw / 2000) + std::llabs(int64_t(d) * ch / 2000) + 2;
  AffineWalk w{};
  w.x0 = int32_t(std::max<int64_t>(0, x - half_w));
  w.y0 = int32_t(std::max<int64_t>(0, y - half_h));
  w.x1 = int32_t(std::min<int64_t>(dst.width, x + half_w + 1));
  w.y1 = int32_t(std::min<int64_t>(dst.height, y + half_h + 1));
  if (w.x0 >= w.x1 || w.y0 >= w.y1) return;
  // Inverse of (a b; c d) / 1000: destination offset (u, v) maps to source offset M^-1 (u, v).
  const double ia = d * 1e-3 / det, ib = -b * 1e-3 / det, ic = -c * 1e-3 / det, id = a * 1e-3 / det;
  w.col_dx = fixed(ia);
  w.col_dy = fixed(ic);
  w.row_dx = fixed(ib);
  w.row_dy = fixed(id);
  const double u = double(w.x0) - x, v = double(w.y0) - y;
  w.sx = fixed(cw / 2 + ia * u + ib * v);
  w.sy = fixed(ch / 2 + ic * u + id * v);
  run_walk(src, dst, w, false);
}

}  // namespace kv
