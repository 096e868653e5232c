// The compositor: rebuilds an area of the compose surface from the background, the sprites, the
// standing pictures, the scaled sprites, the colour filters, the overlays and the text window, in
// that fixed order; and the scaled (rotated) sprite renderer.
#pragma once
#include <cstdint>

#include "graphics/screen.h"
#include "graphics/surface.h"

namespace kv {

struct Engine;

// Composes the area (inclusive; nullptr = the whole screen). The area is widened by one pixel to the
// right and below, as every area marked dirty expects.
void compose(Engine& e, const Rect* area);

// Draws the current cell of `src` centred at (cx, cy), scaled by sx, sy percent and rotated by rot
// degrees, into `dst` (16.16 fixed-point walk, nearest source pixel), within `clip` (inclusive) when
// given. Scales of 0 or below draw nothing.
void draw_scaled(const Surface& src, Surface& dst, int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t rot,
                 bool additive, const Rect* clip = nullptr);

// The same drawing with the per-pixel bounds test on every column of the box, as the reference.
void draw_scaled_reference(const Surface& src, Surface& dst, int32_t cx, int32_t cy, int32_t sx, int32_t sy,
                           int32_t rot, bool additive, const Rect* clip = nullptr);

// Draws the current cell of `src` mapped by the 2x2 matrix (a, b; c, d) in thousandths around (x, y).
void draw_matrix(const Surface& src, Surface& dst, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                 int32_t d);

// The screen-wide colour filters on an area of a surface.
void apply_negative(Surface& s, const Rect& area);
void apply_monochrome(Surface& s, const Rect& area, uint8_t tint_r, uint8_t tint_g, uint8_t tint_b);

}  // namespace kv
