// Glyph coverage, the 3x3 kernel and the blending rules of text, checked against their formulas.
#include <gtest/gtest.h>

#include <random>

#include "support/harness.h"
#include "text/font.h"
#include "text/glyph.h"

namespace kv::test {
namespace {

// Floor of a * b / 255 by integer division, the reference for mul255; for example T(128, 128) is
// 16384 / 255 = 64.
int T(int a, int b) { return a * b / 255; }

// A 24-bit surface with every byte, and so every channel of every pixel, set to v.
Surface grey(int w, int h, uint8_t v) {
  Surface s;
  s.create_blank(w, h, 24);
  std::fill(s.pixels.begin(), s.pixels.end(), v);
  return s;
}

TEST(Glyph, MultiplyTableMatchesFloorFormula) {
  // All 65536 pairs are checked, so any rounding difference in the table fails and names its
  // operands.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(mul255(a, b), T(a, b)) << a << "," << b;
}

TEST(Glyph, KernelWeighsCornersEdgesAndCentre) {
  std::mt19937 rng(7);
  const int w = 5, h = 4;
  std::vector<uint8_t> big(size_t(9 * w * h));
  for (auto& v : big) v = uint8_t(rng());
  std::vector<uint8_t> out(size_t(w * h));
  // The source row stride is 3 * w bytes, three source pixels across for each output pixel.
  reduce_3x3(big.data(), 3 * w, out.data(), w, h);
  auto at = [&](int x, int y) { return int(big[size_t(y * 3 * w + x)]); };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int x = 3 * i, y = 3 * j;
      int corners = at(x, y) + at(x + 2, y) + at(x, y + 2) + at(x + 2, y + 2);
      int edges = at(x + 1, y) + at(x, y + 1) + at(x + 2, y + 1) + at(x + 1, y + 2);
      // The weights 1, 2 and 4 add up to 16 over the block, and the sum is floored. An all-255
      // block gives 4080 / 16 = 255, which the next check confirms.
      EXPECT_EQ(out[size_t(j * w + i)], (corners + 2 * edges + 4 * at(x + 1, y + 1)) / 16);
    }
  // A fully covered block gives full coverage.
  std::vector<uint8_t> white(9, 255);
  uint8_t one = 0;
  reduce_3x3(white.data(), 3, &one, 1, 1);
  EXPECT_EQ(one, 255);
}

// Shadow on or off, offset shadow or right-neighbour shadow, and the offset, which only offset
// mode uses.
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
  // The entries with coverage 0 check that uncovered pixels leave the screen untouched and set the
  // layers to 0.
  const uint8_t cov[3 * 2] = {0, 128, 255, 64, 0, 200};
  Rgb colour{200, 50, 10};
  // The 3 by 2 cell is blended at 1,1 into an 8 by 4 screen of grey 100.
  blend_glyph(t, screen, cov, 3, 2, 1, 1, colour, c.shadow);

  // Reference: shadow pass first in offset mode; otherwise each pixel then its right neighbour.
  auto dark = [&](int x, int y, int a) {
    // Shadow pixels that fall off the surface are dropped.
    if (x < 0 || y < 0 || x >= ref.width || y >= ref.height) return;
    for (int k = 0; k < 3; ++k) ref.row(y)[x * 3 + k] = uint8_t(T(ref.row(y)[x * 3 + k], 255 - a));
  };
  if (c.shadow && c.offset)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i)
        if (int a = cov[j * 3 + i]) dark(1 + i + c.dx, 1 + j + c.dy, a);
  // Each pixel stores its channels in the order blue, green, red.
  const int ch[3] = {colour.b, colour.g, colour.r};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      int a = cov[j * 3 + i], x = 1 + i, y = 1 + j;
      size_t li = size_t(y) * size_t(t.layer_w) + size_t(x);
      EXPECT_EQ(t.alpha_layer[li], a);
      // The colour layer holds the colour premultiplied by coverage, and 0 where coverage is 0.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(t.colour_layer.row(y)[x * 3 + k], a ? T(ch[k], a) : 0);
      if (!a) continue;
      for (int k = 0; k < 3; ++k) {
        uint8_t& p = ref.row(y)[x * 3 + k];
        // Worked example: red 200 at coverage 128 over 100 gives T(100, 127) + T(200, 128) = 49 +
        // 100 = 149. The sum is clamped at 255.
        p = uint8_t(std::min(255, T(p, 255 - a) + T(ch[k], a)));
      }
      // A non-offset shadow darkens the right neighbour straight after each pixel and before that
      // neighbour is blended, so this order changes the result.
      if (c.shadow && !c.offset) dark(x + 1, y, a);
    }
  EXPECT_EQ(screen.pixels, ref.pixels);
}

INSTANTIATE_TEST_SUITE_P(Shadows, BlendTest,
                         ::testing::Values(BlendCase{false, false, 0, 0}, BlendCase{true, false, 0, 0},
                                           BlendCase{true, true, 2, 1}, BlendCase{true, true, -1, -1}),
                         // Named by shadow mode and offset, so each case keeps its name between builds.
                         [](const ::testing::TestParamInfo<BlendCase>& info) {
                           const BlendCase& c = info.param;
                           if (!c.shadow) return std::string("plain");
                           if (!c.offset) return std::string("shadow");
                           // gtest test names allow only letters, digits and underscores, so a
                           // minus sign is written as m: -1,-1 becomes offset_m1_m1.
                           auto num = [](int v) { return (v < 0 ? "m" : "") + std::to_string(v < 0 ? -v : v); };
                           return "offset_" + num(c.dx) + "_" + num(c.dy);
                         });

// The per-pixel rules, one pixel at a time in the order the rules give, as a reference for the row
// kernels: random cells at random places (partly off the surface), every shadow mode.
struct RefScreen {
  Surface s;
  // Multiplies each channel by 255 - a. Points off the surface are ignored, so the row kernels
  // must clip the same way for the screens to match.
  void dark(int x, int y, int a) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    for (int k = 0; k < 3; ++k) s.row(y)[x * 3 + k] = uint8_t(T(s.row(y)[x * 3 + k], 255 - a));
  }
  // c is the colour already premultiplied by a; each channel is clamped at 255.
  void blend(int x, int y, int a, const int c[3]) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    for (int k = 0; k < 3; ++k) {
      uint8_t& p = s.row(y)[x * 3 + k];
      p = uint8_t(std::min(255, T(p, 255 - a) + c[k]));
    }
  }
};

TEST(Glyph, RowKernelsMatchPerPixelRulesEverywhere) {
  std::mt19937 rng(11);
  auto r = run_script(game_body(""));
  Engine& e = *r.engine;
  TextState& t = e.text;
  for (int round = 0; round < 300; ++round) {
    // Cell width and height each range from 1 to 30.
    const int w = 1 + int(rng() % 30), h = 1 + int(rng() % 30);
    std::vector<uint8_t> cov(size_t(w * h));
    // About a third of the entries are 0, a quarter of the rest are a full 255 and the others are
    // random, so both the skip path and the full path run.
    for (auto& v : cov) v = rng() % 3 == 0 ? 0 : rng() % 4 == 0 ? 255 : uint8_t(rng());
    // x ranges from -20 to 59 and y from -20 to 39, so cells hang off every side of the 50 by 40
    // screen.
    const int x = int(rng() % 80) - 20, y = int(rng() % 60) - 20;
    // The shadow is on in two rounds out of three and offset half of the time, with dx and dy from
    // -3 to 3.
    const ShadowRule sh{rng() % 3 != 0, rng() % 2 == 0, int(rng() % 7) - 3, int(rng() % 7) - 3};
    const Rgb colour{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    Surface screen = grey(50, 40, 0);
    for (auto& v : screen.pixels) v = uint8_t(rng());
    // The reference starts from a copy of the screen taken before the blend.
    RefScreen ref{screen};
    // The layers are cleared each round so cells from earlier rounds do not show in the layer
    // checks.
    clear_text_layers(e);
    blend_cell(screen, &t, cov.data(), w, h, x, y, colour, sh);

    if (sh.on && sh.offset)
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          if (int a = cov[size_t(j * w + i)]) ref.dark(x + i + sh.dx, y + j + sh.dy, a);
    const int ch[3] = {colour.b, colour.g, colour.r};
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int a = cov[size_t(j * w + i)];
        const int px = x + i, py = y + j;
        // The layers are checked only where this pixel lies inside them.
        if (px >= 0 && py >= 0 && px < t.layer_w && py < t.layer_h) {
          ASSERT_EQ(t.alpha_layer[size_t(py * t.layer_w + px)], a);
          // Each pixel inside stores T(ch, a), and that is 0 when coverage is 0.
          for (int k = 0; k < 3; ++k) ASSERT_EQ(t.colour_layer.row(py)[px * 3 + k], T(ch[k], a));
        }
        if (!a) continue;
        const int c[3] = {T(ch[0], a), T(ch[1], a), T(ch[2], a)};
        ref.blend(px, py, a, c);
        if (sh.on && !sh.offset) ref.dark(px + 1, py, a);
      }
    ASSERT_EQ(screen.pixels, ref.s.pixels) << "round " << round;

    // The window overlay of those layers over a random picture, clipped to a random rectangle.
    t.window_visible = true;
    t.win.colour = 0xFFFFFF;
    t.win.shadow = sh.on;
    t.shadow_offset = sh.offset;
    t.shadow_dx = sh.dx;
    t.shadow_dy = sh.dy;
    Surface dst = grey(e.app.screen_w, e.app.screen_h, 0);
    for (size_t k = 0; k < dst.pixels.size(); k += 7) dst.pixels[k] = uint8_t(rng());
    RefScreen want{dst};
    // Rect holds left, top, right and bottom, inclusive, as the loops below use <=. A right or
    // bottom smaller than left or top gives an empty area.
    const Rect clip{int(rng() % 40), int(rng() % 40), int(rng() % 60), int(rng() % 60)};
    compose_window(e, dst, clip);
    const Rect a{std::max(clip.left, 0), std::max(clip.top, 0), clip.right, clip.bottom};
    auto alpha = [&](int px, int py) { return int(t.alpha_layer[size_t(py * t.layer_w + px)]); };
    if (sh.on && sh.offset)
      for (int py = a.top; py <= a.bottom; ++py)
        for (int px = a.left; px <= a.right; ++px)
          if (int v = alpha(px, py)) want.dark(px + sh.dx, py + sh.dy, v);
    for (int py = a.top; py <= a.bottom; ++py)
      for (int px = a.left; px <= a.right; ++px) {
        const int v = alpha(px, py);
        if (!v) continue;
        // The colour comes straight from the colour layer, where it is already premultiplied.
        const uint8_t* cl = t.colour_layer.row(py) + px * 3;
        const int c[3] = {cl[0], cl[1], cl[2]};
        want.blend(px, py, v, c);
        if (sh.on && !sh.offset) want.dark(px + 1, py, v);
      }
    ASSERT_EQ(dst.pixels, want.s.pixels) << "round " << round;
  }
}

TEST(Glyph, WindowFilterAndTextOverlay) {
  struct Case {
    int32_t colour;
    int expect_bg;  // the picture value 120 under the window after the filter
  };
  // The window colour multiplies the picture: white keeps 120, black gives 0, and 0x999999 gives
  // T(153, 120) = 72.
  for (Case c : {Case{0xFFFFFF, 120}, Case{0x000000, 0}, Case{0x999999, T(0x99, 120)}}) {
    auto r = run_script(game_body(""));
    Engine& e = *r.engine;
    TextState& t = e.text;
    t.window_visible = true;
    t.win.colour = c.colour;
    t.win.shadow = false;
    // One text pixel at 5,5 with alpha 100 and premultiplied colour 40; byte 15 of row 5 is pixel
    // 5, at three bytes per pixel.
    t.alpha_layer[size_t(5 * t.layer_w + 5)] = 100;
    uint8_t* cp = t.colour_layer.row(5) + 15;
    cp[0] = cp[1] = cp[2] = 40;
    Surface dst = grey(e.app.screen_w, e.app.screen_h, 120);
    compose_window(e, dst, Rect{0, 0, dst.width - 1, dst.height - 1});
    EXPECT_EQ(dst.row(0)[0], c.expect_bg) << std::hex << c.colour;
    // Text over the filtered picture, with 155 = 255 - 100: for 0x999999 this is T(72, 155) + 40 =
    // 43 + 40 = 83.
    EXPECT_EQ(dst.row(5)[15], std::min(255, T(c.expect_bg, 155) + 40));
    EXPECT_TRUE(t.window_shown);
  }
}

TEST(Glyph, JapaneseGlyphHasInkAndIsCached) {
  FontEngine f(932);
  GlyphRequest req{"SimHei", 0x88, 0x9F, 26, 26, true, false};  // 亜
  // coverage is called twice to get the start and the end, and the second call must be served from
  // the cache, leaving a single entry.
  std::vector<uint8_t> first(f.coverage(req), f.coverage(req) + 26 * 26);
  int covered = 0;
  for (uint8_t a : first) covered += a > 128;
  // Between 61 and 337 pixels above 128: the glyph has ink but does not fill the cell.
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
  // The space on the right leaves its 13 columns without ink.
  EXPECT_EQ(right, 0);
}

// Half-width katakana (0xA1 … 0xDF in code page 932) are single-byte characters: a pair of them shares
// a cell, each drawn in its half; in code page 936 the same bytes lead a double-byte character.
TEST(Glyph, HalfWidthKatakanaAreSingleBytes) {
  FontEngine f(932);
  struct Case {
    uint8_t b1, b2;
    bool left_ink, right_ink;
  } cases[] = {
      {0xB1, 0xB2, true, true},  // ｱｲ
      {0xB1, ' ', true, false},  // ｱ and a blank
      {'A', 0xDD, true, true},   // A and ﾝ
  };
  // Each cell is split at column 13 of the 26, and ink is counted in each half.
  for (const Case& c : cases) {
    GlyphRequest req{"SimHei", c.b1, c.b2, 26, 26, false, false};
    const uint8_t* cov = f.coverage(req);
    int left = 0, right = 0;
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 26; ++x) (x < 13 ? left : right) += cov[y * 26 + x];
    EXPECT_EQ(left > 0, c.left_ink) << int(c.b1) << " " << int(c.b2);
    EXPECT_EQ(right > 0, c.right_ink) << int(c.b1) << " " << int(c.b2);
  }
}

}  // namespace
}  // namespace kv::test
