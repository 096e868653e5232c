// Blending of text: glyph coverage into the screen and the text layers, the
// text window's background and text overlay.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/blend.h"
#include "graphics/screen.h"
#include "graphics/surface.h"

namespace kv {

struct Engine;
struct TextState;


struct Rgb {
  uint8_t r = 255, g = 255, b = 255;
};
inline Rgb rgb_of(int32_t rrggbb) { return {uint8_t(rrggbb >> 16), uint8_t(rrggbb >> 8), uint8_t(rrggbb)}; }

// Creates (or keeps) the two screen-sized text layers and clears them.
void clear_text_layers(Engine& e);

struct ShadowRule {
  bool on = false;
  bool offset = false;  // shadow offset mode: the shadow lies at (dx, dy)
  int32_t dx = 0, dy = 0;
};

// Blends coverage into `screen`: P = min(255, T[P][255 - a] + T[colour][a]) per channel, with the
// shadow rule; writes the text layers when `layers` is given.
void blend_cell(Surface& screen, TextState* layers, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                Rgb colour, const ShadowRule& shadow);

// Blends a glyph's coverage (w * h bytes, top row first) into `screen` at (x, y) in `colour`, and
// writes the coverage and the coloured value into the text layers. With `shadow`: in shadow offset mode
// the pixels at the offset are darkened first; otherwise the pixel right of each covered pixel is
// darkened right after that pixel is blended.
void blend_glyph(TextState& t, Surface& screen, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                 Rgb colour, bool shadow);

// The ruby form: shadow quarters the pixel right of any pixel whose coverage exceeds 64.
void blend_ruby_glyph(TextState& t, Surface& screen, const uint8_t* cov, int32_t w, int32_t h, int32_t x, int32_t y,
                      Rgb colour, bool shadow);

// Plain and outlined text (rendering types 1 and 2): every pixel of a 1x glyph (w * h coverage
// bytes, top row first) at half coverage or more is set to `colour`, clipped to `screen`.
void draw_plain_glyph(Surface& screen, const std::vector<uint8_t>& cov, int32_t w, int32_t h, int32_t x, int32_t y,
                      Rgb colour);

// Draws the text window (background filter or image, then the text layers) into `dst`, limited to
// `clip` (inclusive). The compositor's text-window step.
void compose_window(Engine& e, Surface& dst, const Rect& clip);

}  // namespace kv
