// The loader's picture filters (brightness and colour factors of the `<...>` prefix) and pixel access
// for surfaces of any bit depth.
#pragma once
#include <cstdint>

#include "graphics/image_spec.h"
#include "graphics/surface.h"

namespace kv {

struct Engine;

// Applies the prefix's filters to the visible part of the first cell (three bytes a pixel).
void apply_filters(Engine& e, Surface& s, const ImageSpec& spec);
// Writes the blue, green, red bytes of pixel (x, y) (0 = top) of `s` to `out`; black outside it.
void write_pixel_bgr(uint8_t* out, const Surface& s, int32_t x, int32_t y);
// A 24-bit copy of any surface (palette, 16 and 32-bit pictures converted).
Surface to_24bit(const Surface& s);

}  // namespace kv
