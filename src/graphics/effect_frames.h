// The per-frame pixel work of the cross-fade and the mask effects, on whole areas of 24-bit surfaces.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/screen.h"
#include "graphics/surface.h"

namespace kv {

// Cross-fade frame: out = T[level][new] + T[255 - level][old] for the bytes of the area whose buffer
// offset has the given parity (0 even, 1 odd). All three surfaces have the same size.
void crossfade_frame(Surface& out, const Surface& fresh, const Surface& old, const Rect& area, uint8_t level,
                     int parity);
void crossfade_frame_reference(Surface& out, const Surface& fresh, const Surface& old, const Rect& area,
                               uint8_t level, int parity);

// Soft mask frame at level k: pixels whose mask lies below k fade from old to fresh over 255 levels;
// `done` (one byte per screen pixel) marks those finished. Writes into `out`.
void soft_mask_frame(Surface& out, const Surface& fresh, const Surface& old, const Surface& mask,
                     std::vector<uint8_t>& done, const Rect& area, int32_t k);
void soft_mask_frame_reference(Surface& out, const Surface& fresh, const Surface& old, const Surface& mask,
                               std::vector<uint8_t>& done, const Rect& area, int32_t k);

// Hard mask frame at threshold k: pixels whose mask value is at most k are copied from fresh into
// out and their mask set to 255.
void hard_mask_frame(Surface& out, const Surface& fresh, Surface& mask, const Rect& area, int32_t k);

// Covers `out` with b x b blocks from the bottom-left corner of the buffer, each the colour of its
// first buffer pixel in `from`.
void mosaic_frame(Surface& out, const Surface& from, int32_t b);

}  // namespace kv
