// Commands on the background and the standing pictures, the layer order, redisplay, the compositor
// settings, text sprites and the sprite gradient.
#include <algorithm>

#include "engine/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/surface_ops.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/text_image.h"

namespace kv {
namespace {

// The area is added while the surface still holds the picture, and only for a defined slot, so an
// empty slot marks nothing.
void clear_standing(Engine& e, int k) {
  StandingPicture& p = e.graphics.standing[size_t(k)];
  if (p.defined()) add_standing_area(e, k);
  p.surface.release();
  p.spec.clear();
}

// A picture of another size is centred on black at screen size.
void set_background_picture(Engine& e, const std::string& spec) {
  GraphicsState& g = e.graphics;
  const int32_t w = e.app.screen_w, h = e.app.screen_h;
  g.background_name = spec;
  load_image(e, g.background, spec);
  // Copy mode is set before cell_width is read, so the width is never halved the way a mask-mode
  // picture's would be.
  g.background.trans_mode = kTransCopy;
  const int32_t cw = g.background.cell_width();
  if (cw == w && g.background.height == h) return;
  // The work surface is cleared to black and used as scratch. A 320 by 240 picture on a 640 by 480
  // screen lands at (160, 120). An 800-wide picture gets x = -80, which copy_rect turns into a
  // crop of its middle 640 columns.
  g.work.fill_all(0);
  copy_rect(g.background, 0, 0, g.work, w / 2 - cw / 2, h / 2 - g.background.height / 2, cw, g.background.height);
  // reset rather than release, so the rebuilt background is one opaque cell with default animation
  // fields.
  g.background.reset();
  g.background.create_blank(w, h);
  copy_rect(g.work, 0, 0, g.background, 0, 0, w, h);
}

void set_background_colour(Engine& e, const std::string& name, uint32_t colorref) {
  GraphicsState& g = e.graphics;
  g.background_name = name;
  g.background.reset();
  if (g.background_alias) g.background.create_blank(std::max(0, g.alias_w), std::max(0, g.alias_h));
  else g.background.create_blank(e.app.screen_w, e.app.screen_h);
  g.background.fill_all(colorref);
}

}  // namespace

void cmd_bg(Engine& e) {
  hide_text(e, false);
  // A quote or $ starts a picture string and # a colour. Anything else is read as a word, either
  // black or white or else an unquoted picture name.
  const char c = skip_blanks(e);
  if (c == '"' || c == '$') {
    set_background_picture(e, read_string(e));
  } else if (c == '#') {
    // The seven characters "#rrggbb" are kept as written, taken before read_colour moves the
    // position past them.
    const std::string name = e.script.buffer.substr(size_t(e.script.pos), 7);
    set_background_colour(e, name, rgb_to_colorref(read_colour(e)));
  } else {
    const int32_t start = e.script.pos;
    const std::string word = read_token(e);
    if (word == "black") {
      set_background_colour(e, word, 0);
    } else if (word == "white") {
      set_background_colour(e, word, 0xFFFFFF);
    } else {
      // The position is rewound so read_string sees the whole word as the picture name.
      e.script.pos = start;
      set_background_picture(e, read_string(e));
    }
  }
  // The standing pictures are dropped without adding their areas, because the whole screen is made
  // dirty next.
  for (int k = 0; k < kStandingCount; ++k) {
    e.graphics.standing[size_t(k)].surface.release();
    e.graphics.standing[size_t(k)].spec.clear();
  }
  e.graphics.dirty = {0, 0, e.app.screen_w, e.app.screen_h};
  read_effect_argument(e, true);
}

void cmd_ld(Engine& e) {
  hide_text(e, true);
  const int k = standing_letter(read_token(e));
  read_comma(e);
  if (k < 0) {
    // Any other letter only shows the effect; scripts write it as `ld a,10` or with a picture that is
    // never loaded, `ld a,"x.bmp",10`.
    const char c = skip_blanks(e);
    // With no picture argument only the effect is read. A backquoted, quoted or $ picture is
    // consumed by read_string below and, with k < 0, never loaded.
    if (c != '"' && c != '`' && c != '$') {
      read_effect_argument(e, false);
      return;
    }
  }
  const std::string spec = read_string(e);
  if (k >= 0) {
    GraphicsState& g = e.graphics;
    StandingPicture& p = g.standing[size_t(k)];
    if (p.defined()) add_standing_area(e, k);
    p.spec = spec;
    // The name is compared before load_image replaces it. A different specification resets alpha
    // to not set, while the same one keeps an alpha given by tal.
    if (p.surface.name != spec) p.surface.alpha = -1;
    load_image(e, p.surface, spec);
    // The picture is centred on its slot's centre and its bottom sits on the base line. For
    // example, centre 320, cell width 200, base 480 and height 400 give x = 220 and y = 80.
    p.x = g.standing_centre[size_t(k)] - p.surface.cell_width() / 2;
    p.y = g.standing_base - p.surface.height;
    // The area is added both before and after loading, so the old and new pictures are both
    // redrawn.
    add_standing_area(e, k);
  }
  read_effect_argument(e, true);
}

void cmd_cl(Engine& e) {
  hide_text(e, true);
  const std::string p = read_token(e);
  // "a" clears every slot. Any other word that is not l, c or r clears nothing, but the effect is
  // still read.
  if (p == "a") {
    for (int k = 0; k < kStandingCount; ++k) clear_standing(e, k);
  } else if (int k = standing_letter(p); k >= 0) {
    clear_standing(e, k);
  }
  read_effect_argument(e, true);
}

void cmd_tal(Engine& e) {
  hide_text(e, true);
  const int k = standing_letter(read_token(e));
  read_comma(e);
  const int32_t a = read_number(e);
  if (k >= 0) {
    // The alpha is clamped, so 300 becomes 255 and -5 becomes 0. The picture does not move, so one
    // area addition covers it.
    e.graphics.standing[size_t(k)].surface.alpha = std::clamp(a, 0, 255);
    add_standing_area(e, k);
  }
  read_effect_argument(e, true);
}

void cmd_humanpos(Engine& e) {
  // The centres are read comma-separated in slot order, which is l, c, r as standing_letter
  // numbers them. Only the stored centres change and nothing is marked dirty.
  for (int k = 0; k < kStandingCount; ++k) {
    if (k) read_comma(e);
    e.graphics.standing_centre[size_t(k)] = read_number(e);
  }
}

void cmd_underline(Engine& e) { e.graphics.standing_base = read_number(e); }

void cmd_humanz(Engine& e) {
  const int32_t n = read_number(e);
  // The depth must lie in [0, kSpriteCount).
  if (n < 0 || n >= kSpriteCount) script_error(e, "エラー", "humanz指定が範囲外です。");
  e.graphics.human_depth = n;
}

void cmd_humanorder(Engine& e) {
  e.graphics.human_order = read_string(e);
  // The order can change the layering anywhere, so the whole screen is marked dirty.
  add_dirty_all(e);
  read_effect_argument(e, true);
}

void cmd_print(Engine& e) { read_effect_argument(e, false); }

void cmd_repaint(Engine& e) {
  // A null area composes and displays the whole screen.
  compose(e, nullptr);
  display(e, 1, 0, "", nullptr);
}

void cmd_windowback(Engine& e) { e.graphics.window_back = true; }
void cmd_noteraseman(Engine& e) { e.graphics.keep_standing = true; }

void cmd_bgalia(Engine& e) {
  GraphicsState& g = e.graphics;
  int32_t v[4];
  for (int i = 0; i < 4; ++i) {
    if (i) read_comma(e);
    // The four numbers are the alias x, y, width and height. A later colour background takes its
    // size from the width and height, with negatives counted as 0.
    v[i] = read_number(e);
  }
  g.background_alias = true;
  g.alias_x = v[0];
  g.alias_y = v[1];
  g.alias_w = v[2];
  g.alias_h = v[3];
}

// Text rendered into a sprite, one cell per colour; the text subsystem draws the glyphs.
static void text_sprite(Engine& e, bool visible) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  read_comma(e);
  const std::string text = read_string(e);
  // v[0] and v[1] are the position. v[2] to v[9] are columns, rows, glyph width and height, extra
  // horizontal and vertical spacing, bold and shadow. A glyph width of 24 with spacing 2 gives a
  // pitch of 26.
  std::vector<int32_t> v(10);
  for (int32_t& x : v) {
    read_comma(e);
    x = read_number(e);
  }
  std::vector<uint32_t> colours;
  while (read_optional_comma(e)) colours.push_back(read_colorref(e));
  // With no colour given there is one white cell.
  if (colours.empty()) colours.push_back(0xFFFFFF);
  Sprite& sp = sprite_at(e, n);
  if (sp.defined() && sp.visible) add_sprite_area(e, n);
  sp.x = v[0];
  sp.y = v[1];
  // cols, rows, glyph width and height, pitches, bold, shadow.
  const std::vector<int32_t> params = {v[2], v[3], v[4], v[5], v[4] + v[6], v[5] + v[7], v[8], v[9]};
  // The surface is reset so an earlier cell count or mask mode does not carry into the rendered
  // picture.
  sp.surface.reset();
  render_text_sprite(e, sp.surface, text, params, colours);
  show_text_sprite(e, n, visible);
}

void cmd_strsp(Engine& e) { text_sprite(e, true); }
void cmd_strsph(Engine& e) { text_sprite(e, false); }

void sprite_gradient(Surface& s, const int32_t c1[3], const int32_t c2[3], const uint8_t key[3], int32_t a) {
  // Only non-empty 24-bit surfaces are changed.
  if (s.empty() || s.bits != 24) return;
  const int32_t cw = s.cell_width();
  auto is_key = [&](const uint8_t* p) { return p[0] == key[0] && p[1] == key[1] && p[2] == key[2]; };
  // Only the first cell's columns are scanned. Each row stops at its first key pixel, and the scan
  // records the first and last rows holding one.
  int32_t first = -1, last = -1;
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < cw; ++x)
      if (is_key(s.row(y) + size_t(x) * 3)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  if (first < 0) return;
  // The colour runs linearly over rows first..last, including rows with no key pixel. With first
  // 10, last 14, c1 0 and c2 200, row 12 gets (0·2 + 200·2) / 4 = 100.
  const int32_t span = last - first;
  const uint8_t aa = uint8_t(std::clamp(a, 0, 255));
  for (int32_t k = 0; k <= span; ++k) {
    uint8_t colour[3];  // B, G, R
    for (int c = 0; c < 3; ++c)
      colour[c] = uint8_t(span == 0 ? c1[c] : (int64_t(c1[c]) * (span - k) + int64_t(c2[c]) * k) / span);
    uint8_t* row = s.row(first + k);
    for (int32_t x = 0; x < cw; ++x) {
      uint8_t* p = row + size_t(x) * 3;
      if (!is_key(p)) continue;
      std::copy(colour, colour + 3, p);
      if (s.trans_mode == kTransAlpha) {
        // In mask mode a pixel's mask lies cw pixels to its right in the same row, so each
        // recoloured pixel's mask byte triple is set to the clamped a.
        uint8_t* m = row + size_t(x + cw) * 3;
        m[0] = m[1] = m[2] = aa;
      }
    }
  }
}

void cmd_sp_rgb_gradation(Engine& e) {
  // The eleven numbers are: sprite, start r g b, end r g b, key r g b, and alpha.
  int32_t v[11];
  for (int i = 0; i < 11; ++i) {
    if (i) read_comma(e);
    v[i] = read_number(e);
  }
  if (v[0] == -1) return;  // the text window image is the text window's own
  Sprite& sp = sprite_at(e, v[0]);
  // The colours and the key are reordered to B, G, R to match the surface's byte order.
  const int32_t c1[3] = {v[3], v[2], v[1]}, c2[3] = {v[6], v[5], v[4]};
  const uint8_t key[3] = {uint8_t(v[9]), uint8_t(v[8]), uint8_t(v[7])};
  sprite_gradient(sp.surface, c1, c2, key, v[10]);
  // An undefined sprite adds no area; sprite_gradient has already returned on an empty surface.
  if (sp.defined()) add_sprite_area(e, v[0]);
}

}  // namespace kv
