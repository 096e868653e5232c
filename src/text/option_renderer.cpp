// The option renderer: draws a selection option, a custom-selection button or a text button in a
// given colour, over what the composed screen shows there.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/engine.h"
#include "graphics/compositor.h"
#include "graphics/screen.h"
#include "text/display_text.h"
#include "text/font.h"
#include "text/glyph.h"
#include "text/selection.h"
#include "text/text_cells.h"
#include "text/text_window.h"

namespace kv {

namespace {

constexpr size_t kLookAheadBytes = 128;

struct OptionFontSpec {
  int32_t glyph_w, glyph_h, pitch_x, pitch_y;
  bool bold, shadow, vertical, layers;
  Rect clip;
};

OptionFontSpec font_spec(Engine& e, OptionFont font) {
  const TextState& t = e.text;
  if (font == OptionFont::Menu) {
    const MenuWindowLayout& m = t.select.menu_window;
    return {m.glyph_w, m.glyph_h, m.pitch_x, m.pitch_y, m.bold, m.shadow, false, false,
            Rect{0, 0, e.app.screen_w - 1, e.app.screen_h - 1}};
  }
  const TextWindow& w = t.win;
  return {w.glyph_w, w.glyph_h, w.pitch_x, w.pitch_y, w.bold, w.shadow, t.cur.orientation == 1, true, window_rect(e)};
}

struct PlacedCell {
  int32_t x, y;
  TextChar ch;
};

// The wide characters from byte `from` on, at most kLookAheadBytes bytes (the ones the kinsoku
// lists hold).
std::vector<std::string_view> wide_chars_ahead(const CodePage& cp, std::string_view text, size_t from) {
  std::vector<std::string_view> out;
  for (size_t k = from; k < text.size() && k < from + kLookAheadBytes;) {
    const TextChar c = text_char_at(cp, text, k);
    if (c.wide) out.push_back(text.substr(k, c.length));
    k += c.length;
  }
  return out;
}

// Half cells of the next character and of the characters that must stay on its line with it (the
// kinsoku group).
int32_t kinsoku_group_halves(const TextState& t, const CodePage& cp, std::string_view text, size_t from) {
  if (from >= text.size()) return 0;
  const TextChar next = text_char_at(cp, text, from);
  if (!next.wide) return 1;
  auto a = wide_chars_ahead(cp, text, from);
  size_t m = 0;
  if (!t.kinsoku_off) {
    while (a.size() >= m + 2) {
      if (char_in_list(t.kinsoku_end, a[m], cp) || char_in_list(t.kinsoku_start, a[m + 1], cp))
        ++m;
      else
        break;
    }
  }
  return 2 * (int32_t(m) + 1);
}

// Copies an area of the compose surface to the display surface.
void restore_from_compose(Engine& e, const Rect& r) {
  Surface& d = e.graphics.display;
  const Surface& c = e.graphics.compose;
  if (d.empty() || c.empty()) return;
  int32_t x0 = std::max(r.left, 0), x1 = std::min({r.right, d.width - 1, c.width - 1});
  int32_t y0 = std::max(r.top, 0), y1 = std::min({r.bottom, d.height - 1, c.height - 1});
  for (int32_t y = y0; y <= y1 && x0 <= x1; ++y)
    std::copy_n(c.row(y) + size_t(x0) * 3, size_t(x1 - x0 + 1) * 3, d.row(y) + size_t(x0) * 3);
}

void clear_layer_cell(TextState& t, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (t.colour_layer.empty()) return;
  for (int32_t j = std::max(y, 0); j < std::min(y + h, t.layer_h); ++j)
    for (int32_t i = std::max(x, 0); i < std::min(x + w, t.layer_w); ++i) {
      t.alpha_layer[size_t(j) * size_t(t.layer_w) + size_t(i)] = 0;
      uint8_t* p = t.colour_layer.row(j) + size_t(i) * 3;
      p[0] = p[1] = p[2] = 0;
    }
}

Rect grow(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

int32_t draw_option(Engine& e, std::string_view text, OptionPos& pos, int32_t colour, OptionFont font, int32_t wrap_x) {
  TextState& t = e.text;
  const OptionFontSpec f = font_spec(e, font);
  const TextWindow& w = t.win;
  const int32_t limit = f.vertical ? w.lines : w.columns;

  // Layout first, so the whole area can be restored at once before drawing. Positions are counted
  // in half cells from where the option starts on its line.
  std::vector<PlacedCell> cells;
  int32_t widest = 0, on_line = 0;
  int32_t line_x = pos.pixels ? pos.x : 0, line_y = pos.y, halves = pos.pixels ? 0 : 2 * pos.x;
  const int32_t pitch_along = f.vertical ? f.pitch_y : f.pitch_x;
  auto cell_xy = [&](int32_t* x, int32_t* y) {
    const int32_t along = half_cell_offset(halves, pitch_along);
    if (pos.pixels) {
      *x = f.vertical ? line_x : line_x + along;
      *y = f.vertical ? line_y + along : line_y;
    } else if (f.vertical) {
      *x = w.origin_x + (w.columns - line_y - 1) * w.pitch_x;
      *y = w.origin_y + along;
    } else {
      *x = w.origin_x + along;
      *y = w.origin_y + line_y * w.pitch_y;
    }
  };
  for (size_t k = 0; k < text.size();) {
    const TextChar ch = text_char_at(e.codepage, text, k);
    k += ch.length;
    int32_t x = 0, y = 0;
    cell_xy(&x, &y);
    if (pos.pixels && wrap_x > 0 && x + (ch.wide ? f.glyph_w : f.glyph_w / 2) > wrap_x) {
      // A text button that wrapped continues at the start of the next line.
      line_x = w.origin_x;
      line_y += f.pitch_y;
      halves = on_line = 0;
      cell_xy(&x, &y);
    }
    cells.push_back({x, y, ch});
    halves += ch.halves();
    on_line += ch.halves();
    widest = std::max(widest, (on_line + 1) / 2);
    if (pos.pixels) continue;
    if (halves + kinsoku_group_halves(t, e.codepage, text, k) >= 2 * limit) {
      halves = on_line = 0;
      ++line_y;
    }
  }
  if (pos.pixels) {
    pos.x = f.vertical ? line_x : line_x + half_cell_offset(halves, pitch_along);
    pos.y = f.vertical ? line_y + half_cell_offset(halves, pitch_along) : line_y;
  } else {
    pos.x = 0;
    pos.y = halves != 0 ? line_y + 1 : line_y;
  }
  widest = std::min(widest, limit);

  // Only cells inside the clip area are drawn.
  auto inside = [&](const PlacedCell& c) {
    return c.x >= f.clip.left && c.y >= f.clip.top && c.x + f.glyph_w - 1 <= f.clip.right &&
           c.y + f.glyph_h - 1 <= f.clip.bottom && c.x >= 0 && c.y >= 0 && c.x + f.glyph_w <= e.app.screen_w &&
           c.y + f.glyph_h <= e.app.screen_h;
  };
  int32_t extra_w = f.shadow ? (t.shadow_offset ? std::abs(t.shadow_dx) : 1) : 0;
  int32_t extra_h = f.shadow && t.shadow_offset ? std::abs(t.shadow_dy) : 0;
  if (t.render_type == 2) extra_w = extra_h = 2;
  Rect area;
  for (const PlacedCell& c : cells) {
    if (!inside(c)) continue;
    if (f.layers) clear_layer_cell(t, c.x, c.y, f.glyph_w, f.glyph_h);
    area = grow(area, Rect{c.x, c.y, c.x + f.glyph_w - 1 + extra_w, c.y + f.glyph_h - 1 + extra_h});
  }
  if (area.empty() || f.glyph_w <= 0 || f.glyph_h <= 0) return widest;
  // The window's own text is taken out of the cells and the area composed again, so the option is
  // drawn over the picture and window background alone.
  if (font == OptionFont::Window) compose(e, &area);
  restore_from_compose(e, area);

  Surface& screen = e.graphics.display;
  Rgb ink = rgb_of(colour);
  ShadowRule shadow{f.shadow, t.shadow_offset, t.shadow_dx, t.shadow_dy};
  for (const PlacedCell& c : cells) {
    if (!inside(c)) continue;
    GlyphRequest req{t.page_face, 0, 0, f.glyph_w, f.glyph_h, f.bold, f.vertical};
    c.ch.into(req);
    if (t.render_type == 1 || t.render_type == 2) {
      GlyphRequest plain = req;
      plain.bold = false;
      std::vector<uint8_t> px = fonts(e).draw_cell(plain, 1);
      if (t.render_type == 2) {
        static const int32_t kOutline[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};
        for (const auto& o : kOutline)
          draw_plain_glyph(screen, px, f.glyph_w, f.glyph_h, c.x + o[0], c.y + o[1], Rgb{0, 0, 0});
        draw_plain_glyph(screen, px, f.glyph_w, f.glyph_h, c.x + 1, c.y + 1, ink);
      } else {
        draw_plain_glyph(screen, px, f.glyph_w, f.glyph_h, c.x, c.y, ink);
      }
    } else if (f.layers) {
      blend_glyph(t, screen, fonts(e).coverage(req), f.glyph_w, f.glyph_h, c.x, c.y, ink, f.shadow);
    } else {
      blend_cell(screen, nullptr, fonts(e).coverage(req), f.glyph_w, f.glyph_h, c.x, c.y, ink, shadow);
    }
  }
  present_area(e, area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1);
  return widest;
}

}  // namespace kv
