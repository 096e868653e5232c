#include "text/glyph.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/engine.h"
#include "graphics/blend.h"

namespace kv {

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

// Row kernels. Each works on n pixels with no overlap between its buffers, so the compiler can
// vectorise them; mul255 is the exact floor(a * b / 255). Coverage 0 leaves a pixel as it was in
// every kernel (T[p][255] = p, T[c][0] = 0), so no kernel needs a per-pixel test. The blend sum
// T[p][255 - a] + T[c][a] never exceeds 255, so the clamp of the rule is implicit.

// p = T[p][255 - a] per channel.
void darken_row(uint8_t* __restrict p, const uint8_t* __restrict cov, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t na = 255u - cov[i];
    p[3 * i] = mul255(p[3 * i], na);
    p[3 * i + 1] = mul255(p[3 * i + 1], na);
    p[3 * i + 2] = mul255(p[3 * i + 2], na);
  }
}

// p = T[p][255 - a] + T[colour][a] per channel; `prev` (or nullptr) is the coverage of each pixel's
// left neighbour, whose right-hand shadow darkens the pixel first.
void blend_row_colour(uint8_t* __restrict p, const uint8_t* __restrict cov, const uint8_t* __restrict prev,
                      int32_t n, const uint8_t col[3]) {
  const uint32_t cb = col[0], cg = col[1], cr = col[2];
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t a = cov[i], na = 255u - a, ns = prev ? 255u - prev[i] : 255u;
    p[3 * i] = uint8_t(mul255(mul255(p[3 * i], ns), na) + mul255(cb, a));
    p[3 * i + 1] = uint8_t(mul255(mul255(p[3 * i + 1], ns), na) + mul255(cg, a));
    p[3 * i + 2] = uint8_t(mul255(mul255(p[3 * i + 2], ns), na) + mul255(cr, a));
  }
}

// The same with the coloured value of every pixel given (the text colour layer).
void blend_row_layer(uint8_t* __restrict p, const uint8_t* __restrict cov, const uint8_t* __restrict prev,
                     const uint8_t* __restrict c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t na = 255u - cov[i], ns = prev ? 255u - prev[i] : 255u;
    // Layer values other code wrote need not stay below the coverage: the clamp is kept here.
    p[3 * i] = uint8_t(std::min<uint32_t>(255u, mul255(mul255(p[3 * i], ns), na) + c[3 * i]));
    p[3 * i + 1] = uint8_t(std::min<uint32_t>(255u, mul255(mul255(p[3 * i + 1], ns), na) + c[3 * i + 1]));
    p[3 * i + 2] = uint8_t(std::min<uint32_t>(255u, mul255(mul255(p[3 * i + 2], ns), na) + c[3 * i + 2]));
  }
}

// The text layers of n pixels: the coverage and T[colour][a].
void store_row(uint8_t* __restrict alpha, uint8_t* __restrict colour, const uint8_t* __restrict cov, int32_t n,
               const uint8_t col[3]) {
  const uint32_t cb = col[0], cg = col[1], cr = col[2];
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t a = cov[i];
    alpha[i] = uint8_t(a);
    colour[3 * i] = mul255(cb, a);
    colour[3 * i + 1] = mul255(cg, a);
    colour[3 * i + 2] = mul255(cr, a);
  }
}

// A row of n coverage values with a 0 before and after it, for kernels that also read each pixel's
// left neighbour.
class PaddedRow {
 public:
  explicit PaddedRow(int32_t n) : n_(n) {
    if (size_t(n) + 2 > local_.size()) heap_.resize(size_t(n) + 2);
    data_ = heap_.empty() ? local_.data() : heap_.data();
    data_[0] = 0;
    data_[size_t(n) + 1] = 0;
  }
  void fill(const uint8_t* row) { std::copy_n(row, size_t(n_), data_ + 1); }
  const uint8_t* cells() const { return data_ + 1; }

 private:
  int32_t n_;
  std::array<uint8_t, 514> local_;
  std::vector<uint8_t> heap_;
  uint8_t* data_;
};

// The span [from, to) of a row of `len` cells starting at `at` that falls within [0, limit).
struct Span {
  int32_t from, to;
  bool empty() const { return from >= to; }
};
inline Span clip_span(int32_t at, int32_t len, int32_t limit) {
  return {std::max(0, -at), std::min(len, limit - at)};
}

}  // namespace

void blend_cell(Surface& screen, TextState* layers, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                Rgb colour, const ShadowRule& shadow) {
  if (w <= 0 || h <= 0) return;
  const uint8_t col[3] = {colour.b, colour.g, colour.r};  // screen and layer bytes are B, G, R
  const bool screen_ok = !screen.empty() && screen.bits == 24;
  if (shadow.on && shadow.offset && screen_ok) {
    // The shadow pass: every pixel at the offset of a covered pixel is darkened before any text.
    const Span sx = clip_span(x + shadow.dx, w, screen.width);
    for (int32_t j = 0; j < h && !sx.empty(); ++j) {
      const int32_t sy = y + j + shadow.dy;
      if (sy < 0 || sy >= screen.height) continue;
      darken_row(px(screen, x + shadow.dx + sx.from, sy), cov + size_t(j) * size_t(w) + size_t(sx.from),
                 sx.to - sx.from);
    }
  }
  // With the plain shadow each pixel is first darkened by its left neighbour's coverage; the row is
  // padded with a 0 on each side so that the pixel right of the cell takes the last column's shadow.
  const bool right_shadow = shadow.on && !shadow.offset;
  const int32_t span_w = right_shadow ? w + 1 : w;
  PaddedRow padded(right_shadow ? w : 0);
  const Span sx = screen_ok ? clip_span(x, span_w, screen.width) : Span{0, 0};
  for (int32_t j = 0; j < h; ++j) {
    const int32_t sy = y + j;
    const uint8_t* row = cov + size_t(j) * size_t(w);
    if (screen_ok && !sx.empty() && sy >= 0 && sy < screen.height) {
      uint8_t* p = px(screen, x + sx.from, sy);
      if (right_shadow) {
        padded.fill(row);
        blend_row_colour(p, padded.cells() + sx.from, padded.cells() - 1 + sx.from, sx.to - sx.from, col);
      } else {
        blend_row_colour(p, row + sx.from, nullptr, sx.to - sx.from, col);
      }
    }
    if (!layers || sy < 0 || sy >= layers->layer_h) continue;
    // The layers are written for every pixel of the cell: covered pixels get their values, others 0.
    TextState& t = *layers;
    const Span lx = clip_span(x, w, std::min(t.layer_w, t.colour_layer.width));
    if (lx.empty() || sy >= t.colour_layer.height) continue;
    store_row(t.alpha_layer.data() + size_t(sy) * size_t(t.layer_w) + size_t(x + lx.from),
              px(t.colour_layer, x + lx.from, sy), row + lx.from, lx.to - lx.from, col);
  }
}

void blend_glyph(TextState& t, Surface& screen, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                 Rgb colour, bool shadow) {
  blend_cell(screen, &t, cov, w, h, x, y, colour, {shadow, t.shadow_offset, t.shadow_dx, t.shadow_dy});
}

void blend_ruby_glyph(TextState& t, Surface& screen, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                      Rgb colour, bool shadow) {
  const uint8_t col[3] = {colour.b, colour.g, colour.r};
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      const uint8_t a = cov[size_t(j) * size_t(w) + size_t(i)];
      const int32_t sx = x + i, sy = y + j;
      if (a == 0) continue;
      if (inside(screen, sx, sy)) blend_row_colour(px(screen, sx, sy), &a, nullptr, 1, col);
      if (sx >= 0 && sy >= 0 && sx < std::min(t.layer_w, t.colour_layer.width) && sy < std::min(t.layer_h, t.colour_layer.height))
        store_row(t.alpha_layer.data() + size_t(sy) * size_t(t.layer_w) + size_t(sx), px(t.colour_layer, sx, sy), &a, 1, col);
      // The ruby's shadow quarters the pixel to the right of any well-covered pixel.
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
      const Rgb c = rgb_of(t.win.colour);
      const uint32_t cb = c.b, cg = c.g, cr = c.r;
      const int32_t n = r.right - r.left + 1;
      for (int32_t y = r.top; y <= r.bottom; ++y) {
        uint8_t* __restrict p = px(dst, r.left, y);
        for (int32_t i = 0; i < n; ++i) {
          p[3 * i] = mul255(cb, p[3 * i]);
          p[3 * i + 1] = mul255(cg, p[3 * i + 1]);
          p[3 * i + 2] = mul255(cr, p[3 * i + 2]);
        }
      }
    }
  } else if (!t.win.image.empty()) {
    draw_surface(t.win.image, dst, &r, t.win.left, t.win.top, dst.width, dst.height);
  }
  t.window_shown = true;
  if (t.text_hidden || t.alpha_layer.empty()) return;
  // The text overlay covers the part of the rectangle the layers reach; beyond it the coverage is 0.
  const int32_t right = std::min({r.right, t.layer_w - 1, t.colour_layer.width - 1});
  const int32_t bottom = std::min({r.bottom, t.layer_h - 1, t.colour_layer.height - 1});
  const int32_t n = right - r.left + 1;
  if (n <= 0) return;
  auto alpha_row = [&](int32_t y) { return t.alpha_layer.data() + size_t(y) * size_t(t.layer_w) + size_t(r.left); };
  if (t.win.shadow && t.shadow_offset) {
    // The shadow pass, before any text: the pixel at the offset of each covered pixel is darkened.
    const Span sx = clip_span(r.left + t.shadow_dx, n, dst.width);
    for (int32_t y = r.top; y <= bottom && !sx.empty(); ++y) {
      const int32_t sy = y + t.shadow_dy;
      if (sy < 0 || sy >= dst.height) continue;
      darken_row(px(dst, r.left + t.shadow_dx + sx.from, sy), alpha_row(y) + sx.from, sx.to - sx.from);
    }
  }
  const bool right_shadow = t.win.shadow && !t.shadow_offset;
  PaddedRow padded(right_shadow ? n : 0);
  for (int32_t y = r.top; y <= bottom; ++y) {
    const uint8_t* a = alpha_row(y);
    uint8_t* p = px(dst, r.left, y);
    if (!right_shadow) {
      blend_row_layer(p, a, nullptr, px(t.colour_layer, r.left, y), n);
      continue;
    }
    // Each pixel takes its left neighbour's shadow, then its own text; the pixel after the last
    // one only the shadow.
    padded.fill(a);
    blend_row_layer(p, padded.cells(), padded.cells() - 1, px(t.colour_layer, r.left, y), n);
    if (r.left + n < dst.width) darken_row(p + size_t(n) * 3, padded.cells() + n - 1, 1);
  }
}

}  // namespace kv
