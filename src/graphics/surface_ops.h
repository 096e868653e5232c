// Block copies and stretches between 24-bit surfaces, clipped to both.
#pragma once
#include <cstdint>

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

}  // namespace kv
