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

// The grid a string image is laid out on: the text window's, or the one a command gives for one
// rendering (`strsp`, `logsp2`).
struct StringImageLayout {
  int32_t columns = 0, lines = 0;
  int32_t w = 0, h = 0, pitch_x = 0, pitch_y = 0;
  bool bold = false, shadow = false;
};
// The text window's current layout.
StringImageLayout window_string_layout(const Engine& e);

// Draws a whole string with `layout` and the text window's page face, shadow mode, orientation and
// kinsoku rules; `\n` or `\` starts a new line. One cell per colour (0xRRGGBB; white when `colours`
// is empty), each a colour half and a mask half. For the string-sprite commands and the lookback sprites.
void render_string_image(Engine& e, Surface& dst, std::string_view text, const std::vector<int32_t>& colours,
                         const StringImageLayout& layout);

// The string-sprite hook: params are columns, lines, glyph width, height, pitch x, pitch y, bold,
// shadow; colours are COLORREF values (0x00BBGGRR).
void render_text_sprite(Engine& e, Surface& dst, std::string_view text, const std::vector<int32_t>& params,
                        const std::vector<uint32_t>& colours);

}  // namespace kv
