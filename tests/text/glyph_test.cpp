// Glyph coverage, the 3x3 kernel and the blending rules of text, checked against their formulas.
#include <gtest/gtest.h>

#include <random>

#include "support/harness.h"
#include "text/font.h"
#include "text/glyph.h"

namespace kv::test {
namespace {

int T(int a, int b) { return a * b / 255; }

Surface grey(int w, int h, uint8_t v) {
  Surface s;
  s.create_blank(w, h, 24);
  std::fill(s.pixels.begin(), s.pixels.end(), v);
  return s;
}

TEST(Glyph, MultiplyTableMatchesFloorFormula) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(mul255(a, b), T(a, b)) << a << "," << b;
}

TEST(Glyph, KernelWeighsCornersEdgesAndCentre) {
  std::mt19937 rng(7);
  const int w = 5, h = 4;
  std::vector<uint8_t> big(size_t(9 * w * h));
  for (auto& v : big) v = uint8_t(rng());
  std::vector<uint8_t> out(size_t(w * h));
  reduce_3x3(big.data(), 3 * w, out.data(), w, h);
  auto at = [&](int x, int y) { return int(big[size_t(y * 3 * w + x)]); };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int x = 3 * i, y = 3 * j;
      int corners = at(x, y) + at(x + 2, y) + at(x, y + 2) + at(x + 2, y + 2);
      int edges = at(x + 1, y) + at(x, y + 1) + at(x + 2, y + 1) + at(x + 1, y + 2);
      EXPECT_EQ(out[size_t(j * w + i)], (corners + 2 * edges + 4 * at(x + 1, y + 1)) / 16);
    }
  // A fully covered block gives full coverage.
  std::vector<uint8_t> white(9, 255);
  uint8_t one = 0;
  reduce_3x3(white.data(), 3, &one, 1, 1);
  EXPECT_EQ(one, 255);
}

struct BlendCase {
  bool shadow, offset;
  int dx, dy;
};

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTest, PixelsAndLayersFollowTheFormula) {
  const BlendCase c = GetParam();
  auto r = run_script(game_body(""));
  Engine& e = *r.engine;
  TextState& t = e.text;
  t.shadow_offset = c.offset;
  t.shadow_dx = c.dx;
  t.shadow_dy = c.dy;
  Surface screen = grey(8, 4, 100);
  Surface ref = screen;
  const uint8_t cov[3 * 2] = {0, 128, 255, 64, 0, 200};
  Rgb colour{200, 50, 10};
  blend_glyph(t, screen, cov, 3, 2, 1, 1, colour, c.shadow);

  // Reference: shadow pass first in offset mode; otherwise each pixel then its right neighbour.
  auto dark = [&](int x, int y, int a) {
    if (x < 0 || y < 0 || x >= ref.width || y >= ref.height) return;
    for (int k = 0; k < 3; ++k) ref.row(y)[x * 3 + k] = uint8_t(T(ref.row(y)[x * 3 + k], 255 - a));
  };
  if (c.shadow && c.offset)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i)
        if (int a = cov[j * 3 + i]) dark(1 + i + c.dx, 1 + j + c.dy, a);
  const int ch[3] = {colour.b, colour.g, colour.r};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      int a = cov[j * 3 + i], x = 1 + i, y = 1 + j;
      size_t li = size_t(y) * size_t(t.layer_w) + size_t(x);
      EXPECT_EQ(t.alpha_layer[li], a);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(t.colour_layer.row(y)[x * 3 + k], a ? T(ch[k], a) : 0);
      if (!a) continue;
      for (int k = 0; k < 3; ++k) {
        uint8_t& p = ref.row(y)[x * 3 + k];
        p = uint8_t(std::min(255, T(p, 255 - a) + T(ch[k], a)));
      }
      if (c.shadow && !c.offset) dark(x + 1, y, a);
    }
  EXPECT_EQ(screen.pixels, ref.pixels);
}

INSTANTIATE_TEST_SUITE_P(Shadows, BlendTest,
                         ::testing::Values(BlendCase{false, false, 0, 0}, BlendCase{true, false, 0, 0},
                                           BlendCase{true, true, 2, 1}, BlendCase{true, true, -1, -1}));

TEST(Glyph, WindowFilterAndTextOverlay) {
  struct Case {
    int32_t colour;
    int expect_bg;  // the picture value 120 under the window after the filter
  };
  for (Case c : {Case{0xFFFFFF, 120}, Case{0x000000, 0}, Case{0x999999, T(0x99, 120)}}) {
    auto r = run_script(game_body(""));
    Engine& e = *r.engine;
    TextState& t = e.text;
    t.window_visible = true;
    t.win.colour = c.colour;
    t.win.shadow = false;
    t.alpha_layer[size_t(5 * t.layer_w + 5)] = 100;
    uint8_t* cp = t.colour_layer.row(5) + 15;
    cp[0] = cp[1] = cp[2] = 40;
    Surface dst = grey(e.app.screen_w, e.app.screen_h, 120);
    compose_window(e, dst, Rect{0, 0, dst.width - 1, dst.height - 1});
    EXPECT_EQ(dst.row(0)[0], c.expect_bg) << std::hex << c.colour;
    EXPECT_EQ(dst.row(5)[15], std::min(255, T(c.expect_bg, 155) + 40));
    EXPECT_TRUE(t.window_shown);
  }
}

TEST(Glyph, JapaneseGlyphHasInkAndIsCached) {
  FontEngine f(932);
  GlyphRequest req{"SimHei", 0x88, 0x9F, 26, 26, true, false};  // 亜
  std::vector<uint8_t> first(f.coverage(req), f.coverage(req) + 26 * 26);
  int covered = 0;
  for (uint8_t a : first) covered += a > 128;
  EXPECT_GT(covered, 60);
  EXPECT_LT(covered, 26 * 26 / 2);
  EXPECT_EQ(f.cache_size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(f.coverage(req), f.coverage(req) + 26 * 26), first);
  // A face name with no CJK face behind it still finds a face for CJK text.
  EXPECT_FALSE(f.resolved_file("SimHei").empty());
  // Two single-byte characters share a cell: the left one in the left half, the right in the right.
  GlyphRequest pair{"SimHei", 'I', ' ', 26, 26, false, false};
  const uint8_t* cov = f.coverage(pair);
  int left = 0, right = 0;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) (x < 13 ? left : right) += cov[y * 26 + x];
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);
}

}  // namespace
}  // namespace kv::test
