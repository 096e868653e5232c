/*
 * Draws text straight onto the display surface one cell at a time, in the engine's codepage, with
 * each cell clipped whole against a rectangle; engine_text chooses which of two UTF-8 messages to
 * show.
 */
#include "persist/screen_text.h"

#include <algorithm>

#include "app/engine.h"
#include "text/font.h"

namespace kv {

Rect screen_rect(const Engine& e) { return Rect{0, 0, e.app.screen_w - 1, e.app.screen_h - 1}; }

void draw_screen_cell(Engine& e, uint8_t b1, uint8_t b2, int32_t x, int32_t y, const ScreenFont& f, Rgb colour,
                      const Rect& clip, char32_t wide) {
  // A cell that does not fit wholly inside `clip` is skipped rather than cut.
  if (f.w <= 0 || f.h <= 0 || b1 == 0) return;
  if (x < clip.left || y < clip.top || x + f.w - 1 > clip.right || y + f.h - 1 > clip.bottom) return;
  const TextState& t = e.text;
  GlyphRequest req{t.page_face, b1, b2 ? b2 : uint8_t(' '), f.w, f.h, f.bold, f.vertical};
  req.wide = wide;
  ShadowRule shadow{f.shadow, t.shadow_offset, t.shadow_dx, t.shadow_dy};
  blend_cell(e.graphics.display, nullptr, fonts(e).coverage(req), f.w, f.h, x, y, colour, shadow);
}

void draw_screen_string(Engine& e, std::string_view bytes, int32_t x, int32_t y, const ScreenFont& f, Rgb colour,
                        const Rect& clip) {
  for (size_t i = 0; i < bytes.size();) {
    uint8_t b1 = uint8_t(bytes[i]);
    uint8_t b2 = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0;
    if (e.codepage.utf8() && b1 >= 0x80) {
      // UTF-8: a character outside ASCII fills the cell.
      const DecodedChar d = decode_utf8_at(bytes, i);
      draw_screen_cell(e, b1, 0, x, y, f, colour, clip, d.cp);
      i += d.length;
    } else {
      // A single-byte character shares its cell with the next one unless that one leads a pair.
      if (!e.codepage.is_lead(b1) && (e.codepage.utf8() ? b2 >= 0x80 : e.codepage.is_lead(b2))) b2 = 0;
      draw_screen_cell(e, b1, b2, x, y, f, colour, clip);
      i += b2 ? 2 : 1;
    }
    if (f.vertical) y += f.pitch_y;
    else x += f.pitch_x;
  }
}

std::string engine_text(const Engine& e, std::string_view preferred, std::string_view fallback) {
  std::string s = e.codepage.from_utf8(preferred);
  // More '?' after conversion than in the input is taken to mean that some characters had no
  // encoding in the codepage, so the fallback is converted instead.
  bool lost = std::count(s.begin(), s.end(), '?') != std::count(preferred.begin(), preferred.end(), '?');
  return lost ? e.codepage.from_utf8(fallback) : s;
}

}  // namespace kv
