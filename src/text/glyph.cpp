#include "text/glyph.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/engine.h"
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

void draw_plain_glyph(Surface& screen, const std::vector<uint8_t>& cov, int32_t w, int32_t h, int32_t x, int32_t y,
                      Rgb colour) {
  const int32_t j0 = std::max(0, -y), j1 = std::min(h, screen.height - y);
  const int32_t i0 = std::max(0, -x), i1 = std::min(w, screen.width - x);
  for (int32_t j = j0; j < j1; ++j)
    for (int32_t i = i0; i < i1; ++i) {
      if (cov[size_t(j) * size_t(w) + size_t(i)] < 128) continue;
      uint8_t* p = screen.row(y + j) + size_t(x + i) * 3;
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
    }
}

namespace {

inline uint8_t* px(Surface& s, int32_t x, int32_t y) { return s.row(y) + size_t(x) * 3; }
inline bool inside(const Surface& s, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

// Byte kernels. Pixels are B, G, R bytes; a coverage row is first spread to one value per byte so that
// every kernel is a plain loop over bytes with no overlap between its buffers, which the compiler
// vectorises; mul255 is the exact floor(a * b / 255). Coverage 0 leaves a byte as it was in every
// kernel (T[p][255] = p, T[c][0] = 0), so no kernel needs a per-pixel test.

// Three bytes per coverage value.
void spread(const uint8_t* __restrict in, uint8_t* __restrict out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = in[i];
}

// p = T[p][255 - a].
void darken_bytes(uint8_t* __restrict p, const uint8_t* __restrict a, int32_t m) {
  for (int32_t k = 0; k < m; ++k) p[k] = mul255(p[k], 255u - a[k]);
}

// out = T[c][a].
void colour_bytes(uint8_t* __restrict out, const uint8_t* __restrict c, const uint8_t* __restrict a, int32_t m) {
  for (int32_t k = 0; k < m; ++k) out[k] = mul255(c[k], a[k]);
}

// p = min(255, T[T[p][255 - s]][255 - a] + add): the text rule, after the left neighbour's shadow s
// (s = nullptr: no shadow).
void blend_bytes(uint8_t* __restrict p, const uint8_t* __restrict a, const uint8_t* __restrict s,
                 const uint8_t* __restrict add, int32_t m) {
  if (s) {
    for (int32_t k = 0; k < m; ++k)
      p[k] = uint8_t(std::min<uint32_t>(255u, mul255(mul255(p[k], 255u - s[k]), 255u - a[k]) + add[k]));
  } else {
    for (int32_t k = 0; k < m; ++k) p[k] = uint8_t(std::min<uint32_t>(255u, mul255(p[k], 255u - a[k]) + add[k]));
  }
}

// Work rows for one cell or window row of n pixels: the coverage spread to bytes with one pixel of
// 0 before and after (so the left neighbour of pixel i is at i - 1), the colour repeated per pixel,
// and the coloured values.
class RowWork {
 public:
  RowWork(int32_t n, const uint8_t col[3]) : n_(n) {
    const size_t bytes = size_t(3) * (size_t(n) + 2);
    if (bytes > kLocal) heap_.resize(bytes * 3);
    uint8_t* base = heap_.empty() ? local_.data() : heap_.data();
    cov_ = base;
    colour_ = base + bytes;
    coloured_ = base + 2 * bytes;
    std::fill_n(cov_, 3, uint8_t(0));
    std::fill_n(cov_ + 3 * (size_t(n) + 1), 3, uint8_t(0));
    if (col)
      for (int32_t i = 0; i < n + 2; ++i) std::copy_n(col, 3, colour_ + 3 * size_t(i));
  }
  // Spreads a row of n coverage values.
  void load(const uint8_t* row) { spread(row, cov_ + 3, n_); }
  // Spreads only the values [from, to) of the row.
  void load(const uint8_t* row, int32_t from, int32_t to) { spread(row + from, cov_ + 3 * (from + 1), to - from); }
  // The spread coverage of pixel i (i = -1 and i = n are the zero padding).
  const uint8_t* cov(int32_t i) const { return cov_ + 3 * (i + 1); }
  const uint8_t* colour(int32_t i) const { return colour_ + 3 * (i + 1); }
  uint8_t* coloured(int32_t i) { return coloured_ + 3 * (i + 1); }

 private:
  static constexpr size_t kLocal = 3 * 3 * 130;
  int32_t n_;
  std::array<uint8_t, kLocal> local_;
  std::vector<uint8_t> heap_;
  uint8_t *cov_, *colour_, *coloured_;
};

// The first and one past the last non-zero value of a row of coverage ({0, 0} when all are zero);
// eight bytes at a time, as most of a window row is usually empty.
struct Ink {
  int32_t first, end;
};
Ink find_ink(const uint8_t* row, int32_t n) {
  int32_t f = 0;
  for (uint64_t v = 0; f + 8 <= n; f += 8) {
    std::memcpy(&v, row + f, 8);
    if (v) break;
  }
  while (f < n && row[f] == 0) ++f;
  if (f == n) return {0, 0};
  int32_t e = n;
  for (uint64_t v = 0; e - 8 >= f; e -= 8) {
    std::memcpy(&v, row + e - 8, 8);
    if (v) break;
  }
  while (row[e - 1] == 0) --e;
  return {f, e};
}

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
  RowWork work(w, col);
  if (shadow.on && shadow.offset && screen_ok) {
    // The shadow pass: every pixel at the offset of a covered pixel is darkened before any text.
    const Span sx = clip_span(x + shadow.dx, w, screen.width);
    for (int32_t j = 0; j < h && !sx.empty(); ++j) {
      const int32_t sy = y + j + shadow.dy;
      if (sy < 0 || sy >= screen.height) continue;
      work.load(cov + size_t(j) * size_t(w));
      darken_bytes(px(screen, x + shadow.dx + sx.from, sy), work.cov(sx.from), 3 * (sx.to - sx.from));
    }
  }
  // With the plain shadow each pixel is first darkened by its left neighbour's coverage, and the pixel
  // right of the cell takes the last column's shadow (its own coverage is the zero padding).
  const bool right_shadow = shadow.on && !shadow.offset;
  const Span sx = screen_ok ? clip_span(x, right_shadow ? w + 1 : w, screen.width) : Span{0, 0};
  const Span lx = layers ? clip_span(x, w, std::min(layers->layer_w, layers->colour_layer.width)) : Span{0, 0};
  for (int32_t j = 0; j < h; ++j) {
    const int32_t sy = y + j;
    const bool on_screen = !sx.empty() && sy >= 0 && sy < screen.height;
    const bool on_layers = !lx.empty() && sy >= 0 && sy < layers->layer_h && sy < layers->colour_layer.height;
    if (!on_screen && !on_layers) continue;
    const uint8_t* row = cov + size_t(j) * size_t(w);
    work.load(row);
    colour_bytes(work.coloured(0), work.colour(0), work.cov(0), 3 * (w + 1));
    if (on_screen)
      blend_bytes(px(screen, x + sx.from, sy), work.cov(sx.from), right_shadow ? work.cov(sx.from - 1) : nullptr,
                  work.coloured(sx.from), 3 * (sx.to - sx.from));
    if (on_layers) {
      // The layers are written for every pixel of the cell: covered pixels get their values, others 0.
      TextState& t = *layers;
      std::copy_n(row + lx.from, size_t(lx.to - lx.from),
                  t.alpha_layer.data() + size_t(sy) * size_t(t.layer_w) + size_t(x + lx.from));
      std::copy_n(work.coloured(lx.from), size_t(3) * size_t(lx.to - lx.from), px(t.colour_layer, x + lx.from, sy));
    }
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
      const uint8_t a3[3] = {a, a, a};
      uint8_t cval[3];
      colour_bytes(cval, col, a3, 3);
      if (inside(screen, sx, sy)) blend_bytes(px(screen, sx, sy), a3, nullptr, cval, 3);
      if (sx >= 0 && sy >= 0 && sx < std::min(t.layer_w, t.colour_layer.width) &&
          sy < std::min(t.layer_h, t.colour_layer.height)) {
        t.alpha_layer[size_t(sy) * size_t(t.layer_w) + size_t(sx)] = a;
        std::copy_n(cval, 3, px(t.colour_layer, sx, sy));
      }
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
      // The window's colour filter: the compositor's vector tint kernel, exact to the multiply table.
      const Rgb c = rgb_of(t.win.colour);
      const int32_t n = r.right - r.left + 1;
      for (int32_t y = r.top; y <= r.bottom; ++y) tint_pixels(px(dst, r.left, y), n, c.b, c.g, c.r);
    }
  } else if (!t.win.image.empty()) {
    draw_surface(t.win.image, dst, &r, t.win.left, t.win.top, dst.width, dst.height);
  }
  t.window_shown = true;
  // The lookback viewer draws its page over the bare window.
  if (t.text_hidden || t.alpha_layer.empty() || e.menus.lookback.active) return;
  // The text overlay covers the part of the rectangle the layers reach; beyond it the coverage is 0.
  const int32_t right = std::min({r.right, t.layer_w - 1, t.colour_layer.width - 1});
  const int32_t bottom = std::min({r.bottom, t.layer_h - 1, t.colour_layer.height - 1});
  const int32_t n = right - r.left + 1;
  if (n <= 0) return;
  auto alpha_row = [&](int32_t y) { return t.alpha_layer.data() + size_t(y) * size_t(t.layer_w) + size_t(r.left); };
  RowWork work(n, nullptr);
  const bool offset_shadow = t.win.shadow && t.shadow_offset;
  if (offset_shadow) {
    // The shadow pass, before any text: the pixel at the offset of each covered pixel is darkened.
    for (int32_t y = r.top; y <= bottom; ++y) {
      const int32_t sy = y + t.shadow_dy;
      if (sy < 0 || sy >= dst.height) continue;
      const Ink ink = find_ink(alpha_row(y), n);
      const Span sx = clip_span(r.left + t.shadow_dx, ink.end, dst.width);
      const int32_t from = std::max(sx.from, ink.first);
      if (from >= sx.to) continue;
      work.load(alpha_row(y), from, sx.to);
      darken_bytes(px(dst, r.left + t.shadow_dx + from, sy), work.cov(from), 3 * (sx.to - from));
    }
  }
  const bool right_shadow = t.win.shadow && !t.shadow_offset;
  for (int32_t y = r.top; y <= bottom; ++y) {
    // Pixels with coverage 0 keep their value; only the run from the first to the last covered pixel
    // is blended (its neighbours outside the run are zero in the work row).
    const Ink ink = find_ink(alpha_row(y), n);
    if (ink.first == ink.end) continue;
    work.load(alpha_row(y), std::max(ink.first - 1, 0), std::min(ink.end + 1, n));
    uint8_t* p = px(dst, r.left + ink.first, y);
    const int32_t len = ink.end - ink.first;
    // With the plain shadow each pixel takes its left neighbour's shadow, then its own text; the
    // pixel after the last covered one only the shadow.
    blend_bytes(p, work.cov(ink.first), right_shadow ? work.cov(ink.first - 1) : nullptr,
                px(t.colour_layer, r.left + ink.first, y), 3 * len);
    if (right_shadow && r.left + ink.end < dst.width) darken_bytes(p + size_t(len) * 3, work.cov(ink.end - 1), 3);
  }
}

}  // namespace kv
