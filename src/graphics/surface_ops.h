// Block copies and stretches between 24-bit surfaces, clipped to both.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/surface.h"

namespace kv {

void copy_rect(const Surface& src, int32_t sx, int32_t sy, Surface& dst, int32_t dx, int32_t dy, int32_t w,
               int32_t h);
// Nearest-neighbour stretch of (sx, sy, sw, sh) of src onto (dx, dy, dw, dh) of dst.
void stretch_rect(const Surface& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, Surface& dst, int32_t dx,
                  int32_t dy, int32_t dw, int32_t dh);
// Averaging stretch (each destination pixel the mean of the source pixels it covers), for shrinking
// screenshots smoothly.
void stretch_smooth(const Surface& src, Surface& dst);

// A rectangle of a surface kept aside (clipped to the surface) so that what is drawn over it can be
// taken off again: under a wait cursor, under the lookback's page buttons.
struct KeptArea {
  int32_t x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> bytes;

  void keep(const Surface& s, int32_t ax, int32_t ay, int32_t aw, int32_t ah);
  void put_back(Surface& s) const;
  bool empty() const { return bytes.empty(); }
};

}  // namespace kv
