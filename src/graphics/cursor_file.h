// Windows cursor files: `.cur` (an icon directory with hot spots; entries are DIBs with an AND mask,
// or PNG) and animated `.ani` (a RIFF file whose first `icon` chunk is shown).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

struct CursorImage {
  std::vector<uint8_t> bgra;  // top-down, 4 bytes per pixel
  int width = 0, height = 0;
  int hot_x = 0, hot_y = 0;
};

// Decodes a cursor file; false when the bytes are no cursor this reader understands.
bool decode_cursor(std::string_view bytes, CursorImage* out);

}  // namespace kv
