// Bars fill a share of their box; numbers are drawn at three times their size into the work surface
// and brought down with a 1-2-1 kernel, giving smoothed edges at the final size.
#include "graphics/overlays.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "graphics/blend.h"

namespace kv {
namespace {

// 5 x 7 glyphs for the characters a number can print; one row per byte, bit 4 = leftmost column.
const uint8_t kDigitGlyphs[11][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // '-'
};

// Both ranges are inclusive, so boxes that only share an edge row or column still count as
// meeting.
bool meets(const Rect& a, int32_t l, int32_t t, int32_t r, int32_t b) {
  return l <= a.right && r >= a.left && t <= a.bottom && b >= a.top;
}

// Draws `text` white on black into the work surface, each glyph 3w x 3h.
void render_digits(Surface& work, const std::string& text, int32_t w, int32_t h) {
  // Clears the whole supersampled strip to black first, so glyph gaps and the padding spaces read
  // as zero coverage and nothing left from earlier drawing leaks into the smoothing.
  work.fill(0, 0, int32_t(text.size()) * 3 * w, 3 * h, 0);
  for (size_t k = 0; k < text.size(); ++k) {
    // Spaces and any other character get no glyph and stay black.
    int glyph = text[k] == '-' ? 10 : (text[k] >= '0' && text[k] <= '9' ? text[k] - '0' : -1);
    if (glyph < 0) continue;
    for (int32_t y = 0; y < 3 * h && y < work.height; ++y) {
      // Stretches the 7 glyph rows over 3h rows: with h = 4, row y = 11 reads glyph row 77 / 12 =
      // 6, the last.
      const uint8_t bits = kDigitGlyphs[glyph][y * 7 / (3 * h)];
      uint8_t* row = work.row(y);
      for (int32_t x = 0; x < 3 * w; ++x) {
        const int32_t px = int32_t(k) * 3 * w + x;
        if (px >= work.width) break;
        if (bits & (0x10 >> (x * 5 / (3 * w)))) row[px * 3] = row[px * 3 + 1] = row[px * 3 + 2] = 255;
      }
    }
  }
}

void draw_number(Engine& e, const NumberOverlay& n, const Rect& a) {
  GraphicsState& g = e.graphics;
  if (n.w <= 0 || n.h <= 0) return;
  char text[16];
  // Pads to at least three characters, so 7 prints as "  7" with two blank cells before the digit.
  std::snprintf(text, sizeof text, "%3d", n.value);
  const std::string s = text;
  render_digits(g.work, s, n.w, n.h);
  // The top byte of `colour` goes to the first byte of each pixel.
  const uint8_t colour[3] = {uint8_t(n.colour >> 16), uint8_t(n.colour >> 8), uint8_t(n.colour)};
  const int32_t out_w = int32_t(s.size()) * n.w;
  for (int32_t j = 0; j < n.h; ++j) {
    const int32_t dy = n.y + j;
    if (dy < a.top || dy > a.bottom || 3 * j + 2 >= g.work.height) continue;
    const uint8_t* r0 = g.work.row(3 * j);
    const uint8_t* r1 = g.work.row(3 * j + 1);
    const uint8_t* r2 = g.work.row(3 * j + 2);
    uint8_t* drow = g.compose.row(dy);
    for (int32_t i = 0; i < out_w; ++i) {
      const int32_t dx = n.x + i;
      if (dx < a.left || dx > a.right || 3 * i + 2 >= g.work.width) continue;
      // Byte offset of the left column of this pixel's 3 x 3 block; only the first channel is
      // read, as all three hold the same value.
      const size_t c = size_t(3 * i) * 3;
      const int corners = r0[c] + r0[c + 6] + r2[c] + r2[c + 6];
      const int edges = r0[c + 3] + r1[c] + r1[c + 6] + r2[c + 3];
      // The 1-2-1 weights sum to 16, so a fully white block gives exactly 255 and a lone lit
      // centre gives 63.
      const uint32_t cov = uint32_t((corners + 2 * edges + 4 * r1[c + 3]) / 16);
      uint8_t* d = drow + size_t(dx) * 3;
      for (int ch = 0; ch < 3; ++ch)
        d[ch] = uint8_t(std::min<uint32_t>(255, mul255(d[ch], 255 - cov) + mul255(cov, colour[ch])));
    }
  }
}

}  // namespace

void draw_overlays(Engine& e, const Rect& a) {
  GraphicsState& g = e.graphics;
  for (const Bar& b : g.bars) {
    // An x of -1 marks an unused bar; a max of 0 would divide by zero.
    if (b.x == -1 || !meets(a, b.x, b.y, b.x + b.w, b.y + b.h) || b.max == 0) continue;
    // With w = 100, value = 3 and max = 4 this fills 75 columns.
    const int64_t filled = int64_t(b.w) * b.value / b.max;
    if (filled <= 0) continue;
    // Ends are passed one past the area's inclusive right and bottom.
    const int32_t right = int32_t(std::min<int64_t>(b.x + filled, a.right + 1));
    g.compose.fill(std::max(b.x, a.left), std::max(b.y, a.top), right, std::min(b.y + b.h, a.bottom + 1), b.colour);
  }
  for (const NumberOverlay& n : g.numbers)
    if (n.x != -1 && meets(a, n.x, n.y, n.x + 3 * n.w, n.y + n.h)) draw_number(e, n, a);
}

}  // namespace kv
