// Sections: layer visibility rules; background with the full-screen-cover shortcut; sprites and
// standing pictures; colour filters; compose() in its fixed layer order.
#include "graphics/compositor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "graphics/blend.h"
#include "graphics/overlays.h"
#include "graphics/surface_ops.h"
#include "plugin/plugin.h"
#include "text/glyph.h"

namespace kv {
namespace {

// hide_from..hide_to is inclusive; when hide_from > hide_to it hides nothing.
bool sprite_drawn(const GraphicsState& g, int n) {
  const Sprite& s = g.sprites[size_t(n)];
  if (!s.defined() || !s.visible) return false;
  if (n >= g.hide_from && n <= g.hide_to) return false;
  if (g.hide_low_sprites && n < 10) return false;
  return true;
}

// Standing pictures show unless sprites are hidden; keep_standing keeps them visible even then.
bool standing_drawn(const GraphicsState& g) { return !g.sprites_hidden || g.keep_standing; }

// The current cell must reach from at or before (0,0) to at least w by h. The int64 sums avoid
// overflow. Example: a 640-wide cell at x = 0 covers w = 640, but at x = 1 it does not.
bool covers_screen(const Surface& s, int32_t x, int32_t y, int32_t w, int32_t h) {
  return !s.empty() && s.trans_mode == kTransCopy && s.bits == 24 && x <= 0 && y <= 0 &&
         int64_t(x) + s.cell_width() >= w && int64_t(y) + s.height >= h;
}

// A picture drawn opaque over the whole screen makes the background copy pointless.
bool full_screen_cover(const Engine& e) {
  const GraphicsState& g = e.graphics;
  const int32_t w = e.app.screen_w, h = e.app.screen_h;
  // Only drawn, non-layer sprites at alpha 255 count, because anything translucent or plugin-drawn
  // would let the background show through.
  if (!g.sprites_hidden) {
    for (int n = 0; n < kSpriteCount; ++n) {
      const Sprite& s = g.sprites[size_t(n)];
      if (sprite_drawn(g, n) && !s.is_layer() && s.surface.alpha == 255 && covers_screen(s.surface, s.x, s.y, w, h))
        return true;
    }
  }
  // Standing pictures are tested without an alpha check; covers_screen alone decides.
  if (standing_drawn(g)) {
    for (const StandingPicture& p : g.standing)
      if (p.defined() && covers_screen(p.surface, p.x, p.y, w, h)) return true;
  }
  return false;
}

// With background_alias, the area is cleared to black and the background is copied as if placed at
// (alias_x, alias_y), limited to what remains of alias_w by alias_h. Example: alias_x = 100,
// a.left = 150 reads source x 50, at most alias_w - 50 wide.
void draw_background(Engine& e, const Rect& a) {
  GraphicsState& g = e.graphics;
  const int32_t w = a.right - a.left + 1, h = a.bottom - a.top + 1;
  if (!g.background_alias) {
    copy_rect(g.background, a.left, a.top, g.compose, a.left, a.top, w, h);
    return;
  }
  g.compose.fill(a.left, a.top, a.right + 1, a.bottom + 1, 0);
  copy_rect(g.background, a.left - g.alias_x, a.top - g.alias_y, g.compose, a.left, a.top,
            std::min(w, g.alias_w - (a.left - g.alias_x)), std::min(h, g.alias_h - (a.top - g.alias_y)));
}

void draw_sprites(Engine& e, const Rect& a, int from, int to) {
  GraphicsState& g = e.graphics;
  if (g.sprites_hidden) return;
  // Walks from `from` down to `to`, so lower numbers are drawn later and end on top.
  for (int n = from; n >= to; --n) {
    if (!sprite_drawn(g, n)) continue;
    Sprite& s = g.sprites[size_t(n)];
    if (s.is_layer()) {
      // For a layer sprite, the number after the spec's first character picks the plugin layer.
      plugin_draw_layer(e, std::atoi(s.spec.c_str() + 1), g.compose, a);
      continue;
    }
    draw_surface(s.surface, g.compose, &a, s.x, s.y, e.app.screen_w, e.app.screen_h);
  }
}

// Letters other than l, c and r give -1, and those letters are skipped.
int standing_slot(char c) {
  switch (c) {
    case 'l': case 'L': return 0;
    case 'c': case 'C': return 1;
    case 'r': case 'R': return 2;
    default: return -1;
  }
}

void draw_standing(Engine& e, const Rect& a) {
  GraphicsState& g = e.graphics;
  if (!standing_drawn(g)) return;
  auto draw = [&](int k) {
    const StandingPicture& p = g.standing[size_t(k)];
    if (p.defined()) draw_surface(p.surface, g.compose, &a, p.x, p.y, e.app.screen_w, e.app.screen_h);
  };
  if (g.human_order.empty()) {
    // With no order set, slots are drawn 0, 1, 2, so slot 2 ends on top.
    for (int k = 0; k < kStandingCount; ++k) draw(k);
    return;
  }
  // Read from the third letter back to the first, so the first letter ends on top.
  for (int i = std::min<int>(3, int(g.human_order.size())) - 1; i >= 0; --i) {
    int k = standing_slot(g.human_order[size_t(i)]);
    if (k >= 0) draw(k);
  }
}

void draw_scaled_sprites(Engine& e, const Rect& a) {
  GraphicsState& g = e.graphics;
  if (g.scaled_hidden) return;
  // Highest index first, so scaled sprite 0 ends on top.
  for (int n = kScaledSpriteCount - 1; n >= 0; --n) {
    const ScaledSprite& s = g.scaled[size_t(n)];
    if (!s.defined() || !s.visible) continue;
    draw_scaled(s.surface, g.compose, s.x, s.y, s.scale_x, s.scale_y, s.rotation, s.additive != 0, &a);
  }
}

void draw_filters(Engine& e, const Rect& a) {
  GraphicsState& g = e.graphics;
  // Mode 1 negates before the monochrome tint and mode 2 after, so mode 2 gives the inverse of the
  // tinted grey.
  if (g.negative == 1) apply_negative(g.compose, a);
  if (g.monochrome) apply_monochrome(g.compose, a, g.tint_r, g.tint_g, g.tint_b);
  if (g.negative == 2) apply_negative(g.compose, a);
}

void draw_text_window(Engine& e) {
  Surface& dst = e.graphics.compose;
  // The text window is always composed over the whole surface, whatever area is being rebuilt.
  compose_window(e, dst, Rect{0, 0, dst.width - 1, dst.height - 1});
}

}  // namespace

void apply_negative(Surface& s, const Rect& a) {
  if (s.empty() || s.bits != 24) return;
  const size_t n = size_t(a.right - a.left + 1) * 3;
  // One pass over the buffer when the area is the whole surface.
  if (a.left == 0 && a.top == 0 && a.right == s.width - 1 && a.bottom == s.height - 1) {
    // When the area is the whole surface, the full pixel buffer is inverted in a single loop
    // instead of row by row.
    for (uint8_t& v : s.pixels) v = uint8_t(255 - v);
    return;
  }
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    uint8_t* p = s.row(y) + size_t(a.left) * 3;
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(255 - p[i]);
  }
}

void apply_monochrome(Surface& s, const Rect& a, uint8_t tint_r, uint8_t tint_g, uint8_t tint_b) {
  if (s.empty() || s.bits != 24) return;
  const auto& T = mul_table();
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    uint8_t* p = s.row(y) + size_t(a.left) * 3;
    for (int32_t x = a.left; x <= a.right; ++x, p += 3) {
      // Grey is the integer mean of B, G and R, scaled by each tint channel. Example: (30, 60, 90)
      // gives g = 60; tint 128 gives floor(60*128/255) = 30, and tint 255 keeps 60.
      const int g = (p[0] + p[1] + p[2]) / 3;
      p[0] = T[size_t(g)][tint_b];
      p[1] = T[size_t(g)][tint_g];
      p[2] = T[size_t(g)][tint_r];
    }
  }
}

void compose(Engine& e, const Rect* area) {
  GraphicsState& g = e.graphics;
  const int32_t sw = e.app.screen_w, sh = e.app.screen_h;
  if (g.compose.empty()) return;
  // Example of the widening: area {10,10,19,19} gives width 11 and a = {10,10,20,20}. The default
  // {0,0,sw,sh} clips to {0,0,sw-1,sh-1}.
  Rect r = area ? *area : Rect{0, 0, sw, sh};
  r.left = std::max(0, r.left);
  r.top = std::max(0, r.top);
  const int32_t width = std::min(r.right - r.left + 2, sw - r.left);
  const int32_t height = std::min(r.bottom - r.top + 2, sh - r.top);
  if (width < 1 || height < 1) return;
  const Rect a{r.left, r.top, r.left + width - 1, r.top + height - 1};

  // The background copy is skipped when an opaque picture will cover the whole screen anyway.
  if (!full_screen_cover(e)) draw_background(e, a);
  // Sprites numbered above human_depth go behind the standing pictures; those at human_depth and
  // below go in front.
  draw_sprites(e, a, kSpriteCount - 1, g.human_depth + 1);
  draw_standing(e, a);
  // With window_back, the filters, the scaled sprites and the text window come before the front
  // sprites, so those sprites stay unfiltered and above the window.
  if (g.window_back) {
    draw_filters(e, a);
    draw_scaled_sprites(e, a);
    draw_text_window(e);
  }
  draw_sprites(e, a, g.human_depth, 0);
  if (!g.window_back) {
    draw_scaled_sprites(e, a);
    draw_filters(e, a);
  }
  // Bars and number overlays are left out while hide_low_sprites is set.
  if (!g.hide_low_sprites) draw_overlays(e, a);
  if (!g.window_back) draw_text_window(e);
}

}  // namespace kv
