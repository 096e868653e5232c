// SPB, the lossless picture coding of 24-bit images used in archives and as .spb files: a 16-bit width
// and height, then per colour plane (blue, green, red) a first value and groups of four deltas that
// share one bit width, walking the pixels in serpentine order (row 0 left to right, row 1 right to
// left, ...). Reading past the end of the data gives bits of value 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace kv {

// Creates `dst` as a 24-bit picture of the coded size and decodes into it. Returns false (surface
// left empty) when the coded size is too large to hold.
bool spb_decode(const uint8_t* in, size_t in_size, Surface& dst);
// Encodes a 24-bit surface (used by the archive writer).
std::string spb_encode(const Surface& src);

}  // namespace kv
