#include "text/glyph.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/engine.h"

namespace kv {

const uint8_t* multiply_table() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(256 * 256);
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) t[size_t(a) * 256 + size_t(b)] = uint8_t(a * b / 255);
    return t;
  }();
  return table.data();
}

void clear_text_layers(Engine& e) {
  TextState& t = e.text;
  int32_t w = e.app.screen_w, h = e.app.screen_h;
  if (t.colour_layer.width != w || t.colour_layer.height != h) t.colour_layer.create_blank(w, h, 24);
  else std::fill(t.colour_layer.pixels.begin(), t.colour_layer.pixels.end(), uint8_t(0));
  // The coverage layer is never smaller than 800 x 600, the largest screen a game can ask for.
  size_t need = size_t(std::max(w, 800)) * size_t(std::max(h, 600));
  t.alpha_layer.assign(std::max(need, size_t(w) * size_t(h)), 0);
  t.layer_w = w;
  t.layer_h = h;
}

namespace {

inline uint8_t* px(Surface& s, int32_t x, int32_t y) { return s.row(y) + size_t(x) * 3; }
inline bool inside(const Surface& s, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

inline void darken(Surface& s, int32_t x, int32_t y, int32_t a) {
  if (!inside(s, x, y)) return;
  uint8_t* p = px(s, x, y);
  const uint8_t* row = multiply_table() + size_t(255 - a);
  // T is symmetric: T[q][255 - a] == T[255 - a][q].
  for (int c = 0; c < 3; ++c) p[c] = row[size_t(p[c]) * 256];
}

// The layers are written for every pixel of the cell: covered pixels get their values, the others 0.
inline void store_layers(TextState& t, int32_t x, int32_t y, int32_t a, const uint8_t cval[3]) {
  if (x < 0 || y < 0 || x >= t.layer_w || y >= t.layer_h) return;
  t.alpha_layer[size_t(y) * size_t(t.layer_w) + size_t(x)] = uint8_t(a);
  if (!inside(t.colour_layer, x, y)) return;
  uint8_t* c = px(t.colour_layer, x, y);
  c[0] = cval[0];
  c[1] = cval[1];
  c[2] = cval[2];
}

inline void blend_pixel(Surface& s, int32_t x, int32_t y, int32_t a, const uint8_t cval[3]) {
  uint8_t* p = px(s, x, y);
  for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255, mul255(p[c], 255 - a) + cval[c]));
}

}  // namespace

void blend_cell(Surface& screen, TextState* layers, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                Rgb colour, const ShadowRule& shadow) {
  if (shadow.on && shadow.offset) {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        int32_t a = cov[size_t(j) * size_t(w) + size_t(i)];
        if (a) darken(screen, x + i + shadow.dx, y + j + shadow.dy, a);
      }
  }
  const uint8_t zero[3] = {0, 0, 0};
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      int32_t a = cov[size_t(j) * size_t(w) + size_t(i)];
      int32_t sx = x + i, sy = y + j;
      if (a == 0) {
        if (layers) store_layers(*layers, sx, sy, 0, zero);
        continue;
      }
      // Layer and screen values are in B, G, R order.
      const uint8_t cval[3] = {mul255(colour.b, a), mul255(colour.g, a), mul255(colour.r, a)};
      if (inside(screen, sx, sy)) blend_pixel(screen, sx, sy, a, cval);
      if (layers) store_layers(*layers, sx, sy, a, cval);
      if (shadow.on && !shadow.offset) darken(screen, sx + 1, sy, a);
    }
  }
}

void blend_glyph(TextState& t, Surface& screen, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                 Rgb colour, bool shadow) {
  blend_cell(screen, &t, cov, w, h, x, y, colour, {shadow, t.shadow_offset, t.shadow_dx, t.shadow_dy});
}

void blend_ruby_glyph(TextState& t, Surface& screen, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                      Rgb colour, bool shadow) {
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      int32_t a = cov[size_t(j) * size_t(w) + size_t(i)];
      int32_t sx = x + i, sy = y + j;
      if (a == 0) continue;
      const uint8_t cval[3] = {mul255(colour.b, a), mul255(colour.g, a), mul255(colour.r, a)};
      if (inside(screen, sx, sy)) blend_pixel(screen, sx, sy, a, cval);
      store_layers(t, sx, sy, a, cval);
      if (shadow && a > 64 && inside(screen, sx + 1, sy)) {
        uint8_t* p = px(screen, sx + 1, sy);
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] >> 2);
      }
    }
  }
}

void compose_window(Engine& e, Surface& dst, const Rect& clip) {
  TextState& t = e.text;
  if (!t.window_visible || t.text_mode == 0 || dst.empty()) return;
  Rect r{std::max({t.win.left, clip.left, 0}), std::max({t.win.top, clip.top, 0}),
         std::min({t.win.right, clip.right, dst.width - 1}), std::min({t.win.bottom, clip.bottom, dst.height - 1})};
  if (r.empty()) return;
  if (t.win.colour >= 0) {
    if ((t.win.colour & 0xFFFFFF) != 0xFFFFFF) {
      Rgb c = rgb_of(t.win.colour);
      const uint8_t* tb = multiply_table() + size_t(c.b) * 256;
      const uint8_t* tg = multiply_table() + size_t(c.g) * 256;
      const uint8_t* tr = multiply_table() + size_t(c.r) * 256;
      for (int32_t y = r.top; y <= r.bottom; ++y) {
        uint8_t* p = px(dst, r.left, y);
        for (int32_t x = r.left; x <= r.right; ++x, p += 3) {
          p[0] = tb[p[0]];
          p[1] = tg[p[1]];
          p[2] = tr[p[2]];
        }
      }
    }
  } else if (!t.win.image.empty()) {
    draw_image_cell(t.win.image, t.win.image.current_cell, dst, t.win.left, t.win.top, r);
  }
  t.window_shown = true;
  if (t.text_hidden || t.alpha_layer.empty()) return;
  auto alpha_at = [&](int32_t x, int32_t y) -> int32_t {
    if (x >= t.layer_w || y >= t.layer_h) return 0;
    return t.alpha_layer[size_t(y) * size_t(t.layer_w) + size_t(x)];
  };
  if (t.win.shadow && t.shadow_offset) {
    for (int32_t y = r.top; y <= r.bottom; ++y)
      for (int32_t x = r.left; x <= r.right; ++x)
        if (int32_t a = alpha_at(x, y)) darken(dst, x + t.shadow_dx, y + t.shadow_dy, a);
  }
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    for (int32_t x = r.left; x <= r.right; ++x) {
      int32_t a = alpha_at(x, y);
      if (a == 0 || !inside(t.colour_layer, x, y)) continue;
      blend_pixel(dst, x, y, a, px(t.colour_layer, x, y));
      if (t.win.shadow && !t.shadow_offset) darken(dst, x + 1, y, a);
    }
  }
}

void draw_image_cell(const Surface& src, int32_t cell, Surface& dst, int32_t x, int32_t y, const Rect& clip) {
  if (src.empty() || src.bits != 24 || dst.empty()) return;
  int32_t cw = src.cell_width();
  if (cw <= 0) return;
  int32_t cells = std::max(src.cell_count, 1);
  cell = std::clamp(cell, 0, cells - 1);
  bool mask = src.trans_mode == kTransAlpha;
  int32_t sx0 = cell * cw * (mask ? 2 : 1);
  // The key colour: the top-left or top-right pixel, or the surface's own key.
  std::array<uint8_t, 3> key{uint8_t(src.key_b), uint8_t(src.key_g), uint8_t(src.key_r)};
  if (src.trans_mode == kTransLeftUp || src.trans_mode == kTransRightUp) {
    const uint8_t* k = src.row(0) + size_t(src.trans_mode == kTransLeftUp ? 0 : src.width - 1) * 3;
    key = {k[0], k[1], k[2]};
  }
  bool keyed = src.trans_mode == kTransLeftUp || src.trans_mode == kTransRightUp || src.trans_mode == kTransKey;
  for (int32_t j = 0; j < src.height; ++j) {
    int32_t dy = y + j;
    if (dy < clip.top || dy > clip.bottom || dy < 0 || dy >= dst.height) continue;
    const uint8_t* srow = src.row(j);
    for (int32_t i = 0; i < cw; ++i) {
      int32_t dx = x + i;
      if (dx < clip.left || dx > clip.right || dx < 0 || dx >= dst.width) continue;
      const uint8_t* s = srow + size_t(sx0 + i) * 3;
      uint8_t* d = px(dst, dx, dy);
      if (mask) {
        // The mask half: white keeps the picture underneath, black shows the colour half.
        const uint8_t* m = srow + size_t(sx0 + cw + i) * 3;
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min(255, mul255(d[c], m[c]) + mul255(s[c], 255 - m[c])));
      } else if (!(keyed && s[0] == key[0] && s[1] == key[1] && s[2] == key[2])) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    }
  }
}

}  // namespace kv
