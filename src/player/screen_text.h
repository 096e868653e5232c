// Text the player's menus draw straight into the display surface: the lookback page, the menu
// screens' titles, slot lines and questions. Glyphs come from the text window's font engine and are
// blended exactly as display text is, without touching the text layers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/screen.h"
#include "text/glyph.h"

namespace kv {

struct Engine;

struct ScreenFont {
  int32_t w = 26, h = 26;            // glyph cell
  int32_t pitch_x = 26, pitch_y = 28;
  bool bold = true, shadow = true;
  bool vertical = false;
};

// Draws one text cell (b2 = 0 for a lone single-byte character) at (x, y) in `colour` when the cell
// lies wholly inside `clip`.
void draw_screen_cell(Engine& e, uint8_t b1, uint8_t b2, int32_t x, int32_t y, const ScreenFont& f, Rgb colour,
                      const Rect& clip, char32_t wide = 0);
// Draws a one-line string from (x, y): a double-byte character takes a whole cell (`f.pitch_x`), a
// single-byte character half of one.
void draw_screen_string(Engine& e, std::string_view bytes, int32_t x, int32_t y, const ScreenFont& f, Rgb colour,
                        const Rect& clip);
// The whole screen as a clip rectangle.
Rect screen_rect(const Engine& e);

// An engine text in the game's code page: `preferred` (UTF-8) when the code page holds all of it,
// else `fallback` (UTF-8, for code pages that lack some of its characters).
std::string engine_text(const Engine& e, std::string_view preferred, std::string_view fallback);

}  // namespace kv
