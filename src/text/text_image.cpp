/*
 * Builds the pictures for text sprites, in two kinds: a `:s` tag image and a laid-out string
 * image. Each is a row of cells in which every colour gets a colour half followed by a mask half.
 * `render_text_image` parses the tag's size, colour list and text, chooses a font with
 * `font_for_image`, and draws the text twice for each colour with `draw_text_cell`, once in ink
 * and once in black on the white mask. `render_string_image` takes its character and ruby
 * positions from `lay_out_page`, gathers glyph and shadow coverage into two layers, and then
 * writes every colour cell from them. Both finish with `make_multicell`.
 */
#include "text/text_image.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "script/error_report.h"
#include "text/display_text.h"
#include "text/font.h"
#include "text/glyph.h"
#include "text/page_layout.h"
#include "text/text_cells.h"
#include "text/text_window.h"

namespace kv {

namespace {

struct ImageFont {
  std::string face;
  int32_t w = 0, h = 0, pitch = 0;
  bool bold = false, shadow = false;
  int32_t type = 0;
};

// Marks a surface as a text image of `cells` cells with the mask in each cell's right half.
void make_multicell(Engine& e, Surface& s, int32_t cells) {
  s.text_image = 1;
  s.trans_mode = kTransAlpha;
  s.cell_count = cells;
  // Cell 0 is shown, and with an interval that never advances and no animation mode it stays the
  // shown cell.
  s.current_cell = 0;
  s.cell_interval = kCellNeverAdvances;
  s.anim_mode = kAnimNone;
  s.anim_start_ms = e.platform.now_ms();
}

// The rectangle is clipped to the surface, so a part lying outside is skipped; each pixel is three
// bytes in blue, green, red order.
void fill_rect(Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, Rgb c) {
  for (int32_t j = std::max(y, 0); j < std::min(y + h, s.height); ++j)
    for (int32_t i = std::max(x, 0); i < std::min(x + w, s.width); ++i) {
      uint8_t* p = s.row(j) + size_t(i) * 3;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
}

void draw_text_cell(Engine& e, Surface& s, const ImageFont& f, const TextState& t, std::string_view text, int32_t ox,
                    int32_t oy, Rgb colour, bool mask) {
  // In the mask pass the glyphs go in black onto the white mask half, which marks where the text
  // shows.
  Rgb ink = mask ? Rgb{0, 0, 0} : colour;
  ShadowRule shadow{f.shadow, t.shadow_offset, t.shadow_dx, t.shadow_dy};
  // Half cells from the left: a single-byte character takes half a pitch. Blanks before the first
  // character are skipped; later ones leave half a cell, so words stay apart.
  int32_t halves = 0;
  for (size_t k = 0; k < text.size();) {
    const TextChar ch = text_char_at(e.codepage, text, k);
    k += ch.length;
    // Worked example: for " a b" the leading blank is skipped, 'a' lands at half 0, the second
    // blank moves to half 2, and 'b' lands one whole pitch in.
    if (ch.b1 == ' ' || ch.b1 == '\t') {
      if (halves > 0) ++halves;
      continue;
    }
    GlyphRequest req{f.face, 0, 0, f.w, f.h, f.bold, false};
    ch.into(req);
    // With halves 3 and pitch 24 the offset is 24 + 12 = 36 pixels.
    int32_t x = ox + half_cell_offset(halves, f.pitch), y = oy;
    halves += ch.halves();
    // Type 0 blends the font's coverage with the shadow rule. Other types draw the plain, non-bold
    // glyph; type 2 first stamps it in black one pixel up, left, right and down of the text at
    // (1,1), so it gets an outline and the image grows by 2 each way.
    if (f.type == 0) {
      blend_cell(s, nullptr, fonts(e).coverage(req), f.w, f.h, x, y, ink, shadow);
    } else {
      GlyphRequest plain = req;
      plain.bold = false;
      std::vector<uint8_t> px = fonts(e).draw_cell(plain, 1);
      if (f.type == 2) {
        static const int32_t kOutline[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};
        for (const auto& o : kOutline) draw_plain_glyph(s, px, f.w, f.h, x + o[0], y + o[1], Rgb{0, 0, 0});
        draw_plain_glyph(s, px, f.w, f.h, x + 1, y + 1, ink);
      } else {
        draw_plain_glyph(s, px, f.w, f.h, x, y, ink);
      }
    }
  }
}

ImageFont font_for_image(Engine& e, bool sized, int32_t w, int32_t h, int32_t spacing, int32_t type) {
  const TextState& t = e.text;
  ImageFont f;
  // A sprite font width of -1 means no sprite font is set, so the text window's face, weight,
  // shadow and sizes are used instead.
  bool sprite = t.sprite_font.w != -1;
  f.face = sprite ? t.sprite_font.face : t.page_face;
  f.bold = sprite ? t.sprite_font.bold : t.win.bold;
  f.shadow = sprite ? t.sprite_font.shadow : t.win.shadow;
  f.type = type;
  // A size from the tag gives a pitch of width plus spacing; for example `/24,24,2` gives a pitch
  // of 26 pixels.
  if (sized) {
    f.w = w;
    f.h = h;
    f.pitch = w + spacing;
  } else {
    f.w = sprite ? t.sprite_font.w : t.win.glyph_w;
    f.h = sprite ? t.sprite_font.h : t.win.glyph_h;
    f.pitch = sprite ? t.sprite_font.pitch_x : t.win.pitch_x;
  }
  return f;
}

// Reads an optional sign and decimal digits at *k, capping the magnitude at 100000 while reading
// so that long digit runs cannot overflow. With no digits it returns false and leaves *k and *out
// untouched. For example, "-1234567," yields -100000 with *k at the comma.
bool parse_int(std::string_view s, size_t* k, int32_t* out) {
  size_t p = *k;
  bool neg = false;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) neg = s[p++] == '-';
  size_t start = p;
  int64_t v = 0;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') v = std::min<int64_t>(v * 10 + (s[p++] - '0'), 100000);
  if (p == start) return false;
  *out = int32_t(neg ? -v : v);
  *k = p;
  return true;
}

}  // namespace

void render_text_image(Engine& e, Surface& dst, std::string_view tag) {
  // A leading ":s" or ":S" is dropped, so the tag may be passed with or without it.
  if (tag.size() >= 2 && tag[0] == ':' && (tag[1] == 's' || tag[1] == 'S')) tag.remove_prefix(2);
  size_t k = 0;
  bool sized = false;
  int32_t w = 0, h = 0, spacing = 0, type = e.text.render_type;
  // The optional `/w,h,spacing[,type]` counts only when all three numbers and both commas are
  // present; in either case everything up to and including the next `;` is passed over.
  if (k < tag.size() && tag[k] == '/') {
    ++k;
    sized = parse_int(tag, &k, &w) && k < tag.size() && tag[k++] == ',' && parse_int(tag, &k, &h) &&
            k < tag.size() && tag[k++] == ',' && parse_int(tag, &k, &spacing);
    if (sized && k < tag.size() && tag[k] == ',') {
      ++k;
      parse_int(tag, &k, &type);
    }
    while (k < tag.size() && tag[k] != ';') ++k;
    if (k < tag.size()) ++k;
  }
  std::vector<int32_t> colours;
  int32_t c = 0;
  // Up to 11 colours, each written as `#` and six hex digits; the first item that is not a colour
  // ends the list, and the rest of the tag is the text.
  while (colours.size() < 11 && k + 7 <= tag.size() && tag[k] == '#' && parse_hex6(tag.substr(k + 1), &c)) {
    colours.push_back(c);
    k += 7;
  }
  if (colours.empty()) script_error(e, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
  std::string text(tag.substr(k));
  // `$n`, where n is a valid string-variable index, shows that variable's contents; if no number
  // follows the `$`, the text stays as written.
  if (!text.empty() && text[0] == '$') {
    size_t p = 1;
    int32_t n = 0;
    if (parse_int(text, &p, &n) && n >= 0 && n < kVarCount) text = e.vars.str[size_t(n)];
  }
  ImageFont f = font_for_image(e, sized, w, h, spacing, type);
  const TextState& t = e.text;
  // Worked example: "ab" at pitch 24 with 26-pixel glyphs gives 24 plus an overhang of 2, so the
  // cell is 26 wide.
  int32_t cell_w = half_cell_offset(int32_t(e.codepage.width(text)), f.pitch) + (f.w > f.pitch ? f.w - f.pitch : 0);
  int32_t cell_h = f.h, ox = 0, oy = 0;
  if (f.shadow) {
    if (t.shadow_offset) {
      // A shadow to the left or above moves the text so that the shadow stays inside the image.
      cell_w += std::abs(t.shadow_dx);
      cell_h += std::abs(t.shadow_dy);
      ox = std::max(0, -t.shadow_dx);
      oy = std::max(0, -t.shadow_dy);
    } else {
      // Without an offset the shadow needs one more column of width.
      cell_w += 1;
    }
  }
  if (f.type == 2) {
    cell_w += 2;
    cell_h += 2;
  }
  // Each side is at least one pixel, so an empty text still gets a surface.
  cell_w = std::max(cell_w, 1);
  cell_h = std::max(cell_h, 1);
  int32_t cells = int32_t(colours.size());
  dst.create_blank(cells * 2 * cell_w, cell_h, 24);
  for (int32_t n = 0; n < cells; ++n) {
    // Colour n owns the pair of cells starting at 2·n·cell_w: the colour half first and the mask
    // half after it, which is filled white before the text goes in.
    int32_t x0 = 2 * n * cell_w;
    fill_rect(dst, x0 + cell_w, 0, cell_w, cell_h, Rgb{255, 255, 255});
    // A zero glyph size draws no text, which leaves each mask half all white.
    if (f.w > 0 && f.h > 0) {
      draw_text_cell(e, dst, f, t, text, x0 + ox, oy, rgb_of(colours[size_t(n)]), false);
      draw_text_cell(e, dst, f, t, text, x0 + cell_w + ox, oy, Rgb{}, true);
    }
  }
  make_multicell(e, dst, cells);
}

// Copies the text window's geometry in StringImageLayout's field order, so a string image can be
// laid out as the window would lay it out.
StringImageLayout window_string_layout(const Engine& e) {
  const TextWindow& w = e.text.win;
  return {w.columns, w.lines, w.glyph_w, w.glyph_h, w.pitch_x, w.pitch_y, w.bold, w.shadow};
}

void render_text_sprite(Engine& e, Surface& dst, std::string_view text, const std::vector<int32_t>& params,
                        const std::vector<uint32_t>& colours) {
  // Missing parameters read as 0; the eight values are taken in StringImageLayout's field order.
  auto at = [&](size_t i) { return i < params.size() ? params[i] : 0; };
  StringImageLayout l{at(0), at(1), at(2), at(3), at(4), at(5), at(6) != 0, at(7) != 0};
  std::vector<int32_t> rgb;
  rgb.reserve(colours.size());
  // The low and high bytes swap places, so 0x112233 becomes 0x332211.
  for (uint32_t c : colours) rgb.push_back(int32_t((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF)));
  render_string_image(e, dst, text, rgb, l);
}

void render_string_image(Engine& e, Surface& dst, std::string_view text, const std::vector<int32_t>& colours_in,
                         const StringImageLayout& layout) {
  const TextState& t = e.text;
  // Bounds keep a hostile size from asking for a huge picture; no real layout comes near them.
  const int32_t columns = std::clamp(layout.columns, 0, 1000), lines = std::clamp(layout.lines, 0, 1000);
  const int32_t gw = std::clamp(layout.w, 0, 1000), gh = std::clamp(layout.h, 0, 1000);
  const int32_t px = std::clamp(layout.pitch_x, -1000, 1000), py = std::clamp(layout.pitch_y, -1000, 1000);
  const bool shadow = layout.shadow;
  // With no colours there is one white cell.
  std::vector<int32_t> colours = colours_in.empty() ? std::vector<int32_t>{0xFFFFFF} : colours_in;
  // Worked example: 20 columns at pitch 24 with 26-pixel glyphs give 480 + 2 = 482, and the +2
  // below makes it 484, leaving a one-pixel margin on each side around the origin (1,1).
  int32_t cell_w = std::max(0, columns * px) + (gw > px ? gw - px : 0);
  int32_t cell_h = std::max(0, lines * py) + (gh > py ? gh - py : 0);
  int32_t ox = 1, oy = 1;
  if (shadow) {
    if (t.shadow_offset) {
      cell_w += std::abs(t.shadow_dx);
      cell_h += std::abs(t.shadow_dy);
      ox += std::max(0, -t.shadow_dx);
      oy += std::max(0, -t.shadow_dy);
    } else {
      cell_w += 1;
    }
  }
  cell_w = std::max(cell_w + 2, 1);
  cell_h = std::max(cell_h + 2, 1);

  // Layout: the position of every character, wrapped and kept together as display text is. Ruby
  // texts go above their bases in half-size glyphs where the line spacing leaves room.
  struct Placed {
    int32_t x, y, w, h;
    TextChar ch;
  };
  std::vector<Placed> placed;
  // Ruby is laid out when either ruby flag is set; characters on lines past `lines` are dropped
  // below.
  const PageLayout page = lay_out_page(e, text, {columns, t.ruby_on || t.ruby_on_when_used});
  for (const LaidChar& c : page.chars)
    if (c.line < lines) placed.push_back({ox + half_cell_offset(c.halves, px), oy + c.line * py, gw, gh, c.ch});
  // A ruby size of -1 means half the glyph size.
  const int32_t rw = t.ruby_w == -1 ? gw / 2 : t.ruby_w, rh = t.ruby_h == -1 ? gh / 2 : t.ruby_h;
  for (const LaidRuby& r : page.rubies) {
    if (r.line >= lines || rh <= 0 || rw <= 0 || (r.line == 0 ? oy : py - gh) < rh) continue;
    // n is the ruby's width in whole cells, rounded up.
    const int32_t n = int32_t(e.codepage.width(r.text) + 1) / 2;
    const int32_t base_px = half_cell_offset(r.base_halves, px);
    // Worked example: a 4-half base at pitch 24 is 48 pixels wide. A 3-character ruby with rw 12
    // gets slot max(16, 12) = 16, and x = start + 0 + 2, which centres each ruby glyph in its
    // slot.
    const int32_t slot = std::max(n > 0 ? base_px / n : rw, rw);
    int32_t x = ox + half_cell_offset(r.halves, px) + (base_px - n * slot) / 2 + (slot - rw) / 2;
    for (size_t k = 0; k < r.text.size(); x += slot) {
      const TextChar ch = text_char_at(e.codepage, r.text, k);
      k += ch.length;
      placed.push_back({x, oy + r.line * py - rh, rw, rh, ch});
    }
  }

  // At most 64 colour cells are made.
  const int32_t cells = std::min<int32_t>(int32_t(colours.size()), 64);
  dst.create_blank(cells * 2 * cell_w, cell_h, 24);
  // Both coverage layers cover one cell and are shared by every colour. Each pixel keeps the
  // strongest coverage any glyph gives it, so overlapping glyphs do not add up.
  std::vector<uint8_t> text_cov(size_t(cell_w) * size_t(cell_h), 0), shadow_cov(text_cov.size(), 0);
  // With no shadow offset set, the shadow falls one pixel to the right, which matches the extra
  // column added to cell_w.
  int32_t sdx = t.shadow_offset ? t.shadow_dx : 1, sdy = t.shadow_offset ? t.shadow_dy : 0;
  for (const Placed& p : placed) {
    GlyphRequest req{t.page_face, 0, 0, p.w, p.h, layout.bold, t.cur.orientation == 1};
    p.ch.into(req);
    if (p.w <= 0 || p.h <= 0) continue;
    const uint8_t* cov = fonts(e).coverage(req);
    for (int32_t j = 0; j < p.h; ++j)
      for (int32_t i = 0; i < p.w; ++i) {
        // Coverage is read row-major, p.w bytes to a row.
        uint8_t a = cov[size_t(j) * size_t(p.w) + size_t(i)];
        if (!a) continue;
        auto put = [&](std::vector<uint8_t>& layer, int32_t x, int32_t y) {
          if (x < 0 || y < 0 || x >= cell_w || y >= cell_h) return;
          uint8_t& v = layer[size_t(y) * size_t(cell_w) + size_t(x)];
          v = std::max(v, a);
        };
        put(text_cov, p.x + i, p.y + j);
        if (shadow) put(shadow_cov, p.x + i + sdx, p.y + j + sdy);
      }
  }
  for (int32_t n = 0; n < cells; ++n) {
    Rgb c = rgb_of(colours[size_t(n)]);
    int32_t x0 = 2 * n * cell_w;
    for (int32_t y = 0; y < cell_h; ++y) {
      uint8_t* row = dst.row(y);
      for (int32_t x = 0; x < cell_w; ++x) {
        size_t idx = size_t(y) * size_t(cell_w) + size_t(x);
        uint8_t a = text_cov[idx], s = shadow_cov[idx];
        uint8_t* cp = row + size_t(x0 + x) * 3;
        uint8_t* mp = row + size_t(x0 + cell_w + x) * 3;
        // The mask is dark where text or shadow covers the pixel; for example, text coverage 200
        // with no shadow gives 55.
        uint8_t m = uint8_t(std::min(255 - a, 255 - s));
        mp[0] = mp[1] = mp[2] = m;
        // The colour half starts as the flat colour at every pixel, and shadow pixels then turn
        // black.
        cp[0] = c.b;
        cp[1] = c.g;
        cp[2] = c.r;
        if (s) cp[0] = cp[1] = cp[2] = 0;
        if (a && (cp[0] == 0 || cp[1] == 0 || cp[2] == 0)) {
          cp[0] = mul255(c.b, a);
          cp[1] = mul255(c.g, a);
          cp[2] = mul255(c.r, a);
        }
      }
    }
  }
  make_multicell(e, dst, cells);
  // The colour half is the colour everywhere, not glyphs on black as in a `:s` image: it is drawn
  // through its mask like any masked picture, not added to the screen (which would show a box of the
  // colour with the text barely visible in it).
  dst.text_image = 0;
}

}  // namespace kv
