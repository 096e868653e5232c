// Writes a surface as a BMP file (the encoding of bmp_file.h): 24-bit pictures as they are stored,
// 8-bit ones with their palette.
#pragma once
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace kv {

// False when the file could not be written.
bool write_bmp_file(const std::string& path, const Surface& s);

}  // namespace kv
