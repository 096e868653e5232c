// Text drawn into images: the `:s` image tag and the string images of string sprites.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

namespace kv {

struct Engine;

// Renders a `:s` tag (with or without the leading ":s") into `dst`: one cell per colour, each a colour
// half and a mask half. Reports "画像タグ:sの次は色指定#rrggbbです。" when no colour is given.
void render_text_image(Engine& e, Surface& dst, std::string_view tag);

// Size and pitch that replace the text window's for one string image (`logsp2`, `strsp` with a size).
struct StringImageFont {
  int32_t w = 0, h = 0, pitch_x = 0, pitch_y = 0;
};

// Draws a whole string with the text window's layout (columns, lines, pitches, page face, bold,
// shadow, kinsoku, ruby); `\n` or `\` starts a new line. One cell per colour (white when `colours`
// is empty). For the string-sprite commands and the lookback sprites.
void render_string_image(Engine& e, Surface& dst, std::string_view text, const std::vector<int32_t>& colours,
                         const StringImageFont* size = nullptr);

}  // namespace kv
