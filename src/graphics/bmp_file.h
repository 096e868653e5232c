// BMP pictures: reading a whole BMP file image into a surface (bit depth and colour table kept as
// stored) and writing a surface back out as a BMP file image.
#pragma once
#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace kv {

// Fills `dst` (released first) from the bytes of a BMP file. Returns false and leaves the surface
// empty for data that is not a usable BMP (too short, unknown bit depth, absurd size). A compressed
// BMP keeps its size with black pixels; pixel rows missing at the end of the data stay black.
bool load_bmp_bytes(Surface& dst, std::string_view bytes);
// The same from a file; a missing or unreadable file leaves the surface empty.
bool load_bmp_file(Surface& dst, const std::string& path);
// A BMP file image of the surface: its bit depth, its colour table, bottom-up rows.
std::string encode_bmp(const Surface& src);

}  // namespace kv
