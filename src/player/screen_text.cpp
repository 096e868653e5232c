/*
 * Draws menu text straight onto the display surface and converts engine texts into the game's code
 * page. draw_screen_string walks the bytes one character at a time, keeps a running count of half
 * cells so that a single-byte character advances half the pitch, and hands each cell to
 * draw_screen_cell, which asks the font engine for coverage and blends it with the text state's
 * shadow settings.
 */
#include "player/screen_text.h"

#include <algorithm>

#include "engine/engine.h"
#include "text/font.h"
#include "text/text_cells.h"

namespace kv {

Rect screen_rect(const Engine& e) { return Rect{0, 0, e.app.screen_w - 1, e.app.screen_h - 1}; }

void draw_screen_cell(Engine& e, uint8_t b1, uint8_t b2, int32_t x, int32_t y, const ScreenFont& f, Rgb colour,
                      const Rect& clip, char32_t wide) {
  if (f.w <= 0 || f.h <= 0 || b1 == 0) return;
  // A cell that reaches past any edge of clip is dropped whole rather than cut.
  if (x < clip.left || y < clip.top || x + f.w - 1 > clip.right || y + f.h - 1 > clip.bottom) return;
  const TextState& t = e.text;
  // A lone single-byte character asks for its glyph with a space as the second byte.
  GlyphRequest req{t.page_face, b1, b2 ? b2 : uint8_t(' '), f.w, f.h, f.bold, f.vertical};
  req.wide = wide;
  ShadowRule shadow{f.shadow, t.shadow_offset, t.shadow_dx, t.shadow_dy};
  blend_cell(e.graphics.display, nullptr, fonts(e).coverage(req), f.w, f.h, x, y, colour, shadow);
}

void draw_screen_string(Engine& e, std::string_view bytes, int32_t x, int32_t y, const ScreenFont& f, Rgb colour,
                        const Rect& clip) {
  // A single-byte character takes half a cell, as in display text.
  int32_t halves = 0;
  for (size_t i = 0; i < bytes.size();) {
    const TextChar c = text_char_at(e.codepage, bytes, i);
    i += c.length;
    const int32_t along = half_cell_offset(halves, f.vertical ? f.pitch_y : f.pitch_x);
    draw_screen_cell(e, c.b1, c.b2, f.vertical ? x : x + along, f.vertical ? y + along : y, f, colour, clip, c.cp);
    halves += c.halves();
  }
}

std::string engine_text(const Engine& e, std::string_view preferred, std::string_view fallback) {
  std::string s = e.codepage.from_utf8(preferred);
  // Any change in the number of '?' bytes is taken as a character the code page could not hold: a
  // preferred text with one '?' that converts with two picks fallback.
  bool lost = std::count(s.begin(), s.end(), '?') != std::count(preferred.begin(), preferred.end(), '?');
  return lost ? e.codepage.from_utf8(fallback) : s;
}

}  // namespace kv
