// Text drawn into pictures: the `:s` image tag loaded by a sprite command, the string sprite of
// `strsp`, and text in the window as a headless screenshot shows it.
#include <gtest/gtest.h>

#include "archive/file_resolver.h"
#include "graphics/image_decode.h"
#include "support/harness.h"
#include "text/font.h"
#include "text/glyph.h"

namespace kv::test {
namespace {

int T(int a, int b) { return a * b / 255; }

// Coverage of whole cells placed on a grid: cov[y * w + x], 0 outside every glyph.
struct CoverageMap {
  int32_t w, h;
  std::vector<uint8_t> v;
  CoverageMap(int32_t w_, int32_t h_) : w(w_), h(h_), v(size_t(w_) * size_t(h_), 0) {}
  void place(const uint8_t* cov, int32_t gw, int32_t gh, int32_t x, int32_t y) {
    for (int32_t j = 0; j < gh; ++j)
      for (int32_t i = 0; i < gw; ++i)
        if (x + i < w && y + j < h) {
          uint8_t& d = v[size_t(y + j) * size_t(w) + size_t(x + i)];
          d = std::max(d, cov[size_t(j) * size_t(gw) + size_t(i)]);
        }
  }
  int at(int32_t x, int32_t y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[size_t(y) * size_t(w) + size_t(x)]; }
};

const uint8_t* pixel(const Surface& s, int32_t x, int32_t y) { return s.row(y) + size_t(x) * 3; }

TEST(TextImage, ColourTagLoadedBySpriteCommand) {
  // Two colours, explicit 20 x 20 font with pitch 20; the window's bold and shadow (both on).
  auto r = run_script(game_body("lsp 1,\":s/20,20,0;#ff0000#00ff00\x82\xA0\x82\xA2\",5,6\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  Engine& e = *r.engine;
  const Surface& s = e.graphics.sprites[1].surface;
  // Cell width: 4 bytes x pitch 20 / 2, plus 1 for the shadow to the right.
  const int32_t cw = 41;
  ASSERT_EQ(s.width, 2 * 2 * cw);
  ASSERT_EQ(s.height, 20);
  EXPECT_EQ(s.cell_count, 2);
  EXPECT_EQ(s.trans_mode, kTransAlpha);
  EXPECT_EQ(e.graphics.sprites[1].x, 5);

  CoverageMap cov(cw, 20);
  cov.place(fonts(e).coverage({"SimHei", 0x82, 0xA0, 20, 20, true, false}), 20, 20, 0, 0);
  cov.place(fonts(e).coverage({"SimHei", 0x82, 0xA2, 20, 20, true, false}), 20, 20, 20, 0);
  int ink = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < cw; ++x) {
      const int a = cov.at(x, y), left = cov.at(x - 1, y);
      ink += a > 0;
      // On black, the shadow of the previous pixel never shows: the channel is the coverage.
      const uint8_t* c0 = pixel(s, x, y);
      ASSERT_EQ(c0[2], a) << x << "," << y;
      ASSERT_EQ(c0[1], 0);
      ASSERT_EQ(c0[0], 0);
      const uint8_t* c1 = pixel(s, 2 * cw + x, y);
      ASSERT_EQ(c1[1], a);
      ASSERT_EQ(c1[2], 0);
      // The mask: black text on white, the pixel darkened by its left neighbour's shadow first.
      const int mask = T(255 - left, 255 - a);
      for (int32_t base : {cw, 3 * cw})
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pixel(s, base + x, y)[k], mask) << x << "," << y;
    }
  EXPECT_GT(ink, 60);
}

TEST(TextImage, StringSpriteLaysOutLinesWithItsOwnGrid) {
  // 4 columns, 2 lines, 20 x 20 glyphs, pitches 22 and 24, not bold, shadow on; red and blue cells.
  auto r = run_script(game_body(
      "strsp 5,\"\x82\xA0\x82\xA2\\\x82\xA4\",10,20,4,2,20,20,2,4,0,1,#ff0000,#0000ff\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  Engine& e = *r.engine;
  const Sprite& sp = e.graphics.sprites[5];
  const Surface& s = sp.surface;
  EXPECT_EQ(sp.x, 10);
  EXPECT_EQ(sp.y, 20);
  EXPECT_TRUE(sp.visible);
  EXPECT_EQ(sp.spec, "bklg");
  EXPECT_EQ(s.cell_count, 2);
  // 4 x 22 + 1 (shadow) + 2 by 2 x 24 + 2.
  const int32_t cw = 91, ch = 50;
  ASSERT_EQ(s.width, 2 * 2 * cw);
  ASSERT_EQ(s.height, ch);

  CoverageMap text(cw, ch), shadow(cw, ch);
  const uint8_t cells[3][2] = {{0x82, 0xA0}, {0x82, 0xA2}, {0x82, 0xA4}};
  const int32_t at[3][2] = {{1, 1}, {23, 1}, {1, 25}};
  for (int i = 0; i < 3; ++i) {
    const uint8_t* g = fonts(e).coverage({"SimHei", cells[i][0], cells[i][1], 20, 20, false, false});
    text.place(g, 20, 20, at[i][0], at[i][1]);
    shadow.place(g, 20, 20, at[i][0] + 1, at[i][1]);
  }
  const int colours[2][3] = {{0, 0, 255}, {255, 0, 0}};  // B, G, R of #ff0000 and #0000ff
  for (int n = 0; n < 2; ++n)
    for (int32_t y = 0; y < ch; ++y)
      for (int32_t x = 0; x < cw; ++x) {
        const int a = text.at(x, y), sh = shadow.at(x, y);
        const uint8_t* c = pixel(s, 2 * n * cw + x, y);
        const uint8_t* m = pixel(s, 2 * n * cw + cw + x, y);
        for (int k = 0; k < 3; ++k) {
          // Both colours have a zero channel, so covered pixels always take colour x coverage.
          const int want = a ? T(colours[n][k], a) : sh ? 0 : colours[n][k];
          ASSERT_EQ(c[k], want) << n << " " << x << "," << y;
          ASSERT_EQ(m[k], std::min(255 - a, 255 - sh)) << n << " " << x << "," << y;
        }
      }
}

TEST(TextImage, StringSpritesShowThePictureAroundTheirText) {
  // White text on a red picture: on the screen the sprite's box is red except where its glyph (and the
  // shadow the window's settings give `logsp`) is.
  for (const std::string cmd : {"strsp 5,\"\x82\xA0\",100,100,4,2,20,20,2,4,0,0", "logsp 5,\"\x82\xA0\",100,100"}) {
    auto r = run_script(game_body("bg #ff0000,1\n" + cmd + "\nprint 1\n"));
    ASSERT_TRUE(r.ok()) << describe(r);
    const Engine& e = *r.engine;
    const Surface& s = e.graphics.sprites[5].surface;
    const Surface& screen = e.graphics.display;
    int red = 0, white = 0;
    // The part of the sprite on the screen (`logsp` takes the window's whole grid).
    for (int32_t y = 0; y < std::min(s.height, screen.height - 100); ++y)
      for (int32_t x = 0; x < std::min(s.cell_width(), screen.width - 100); ++x) {
        const uint8_t* p = pixel(screen, 100 + x, 100 + y);
        const int mask = pixel(s, s.cell_width() + x, y)[0];
        if (mask == 255) {
          ASSERT_EQ(p[0], 0) << cmd << " " << x << "," << y;
          ASSERT_EQ(p[2], 255) << cmd << " " << x << "," << y;
          ++red;
        } else if (mask == 0) {
          // Opaque: the colour half as it is (white text, black shadow).
          for (int k = 0; k < 3; ++k) ASSERT_EQ(p[k], pixel(s, x, y)[k]) << cmd << " " << x << "," << y;
          white += pixel(s, x, y)[0] == 255;
        }
      }
    EXPECT_GT(red, 100) << cmd;
    EXPECT_GT(white, 10) << cmd;
  }
}

TEST(TextImage, WindowTextShowsInHeadlessScreenshot) {
  TempDir out;
  const std::string shot = out.path() + "/page.png";
  RunOptions o;
  o.input = "at 1500 shot " + shot + "\nat 1600 click\n";
  // Five kana then a click wait; the default window darkens a black picture, so only text is bright.
  auto r = run_script(game_body("\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8@\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const std::optional<std::string> file = read_whole_file(shot);
  ASSERT_TRUE(file) << shot;
  const std::string& bytes = *file;
  Surface pic;
  ASSERT_TRUE(decode_png(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pic));
  ASSERT_EQ(pic.width, 640);
  int inside = 0, outside = 0;
  for (int32_t y = 0; y < pic.height; ++y)
    for (int32_t x = 0; x < pic.width; ++x) {
      const bool bright = pixel(pic, x, y)[1] >= 128;
      // The text row: origin (21, 16), five cells of pitch 26, glyph height 26 (plus the shadow).
      const bool in_text = x >= 21 && x < 21 + 5 * 26 + 1 && y >= 16 && y < 16 + 26;
      (in_text ? inside : outside) += bright;
    }
  EXPECT_GT(inside, 150);
  EXPECT_EQ(outside, 0);
}

// At text speed 0 the line end shows the window's new text, also when the line ends in an odd single
// byte (which is not drawn): a long wait after it must not leave the screen without the text.
TEST(TextImage, InstantLineIsOnScreenBeforeTheNextWait) {
  for (const std::string line : {"\x82\xA0" "9", "\x82\xA0" "9a", "\x82\xA0"}) {
    TempDir out;
    const std::string shot = out.path() + "/line.png";
    RunOptions o;
    o.input = "at 1500 shot " + shot + "\n";
    auto r = run_script(game_body("textspeed 0\n" + line + "\nwait 3000\n"), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    const std::optional<std::string> file = read_whole_file(shot);
    ASSERT_TRUE(file) << shot;
    Surface pic;
    ASSERT_TRUE(decode_png(reinterpret_cast<const uint8_t*>(file->data()), file->size(), pic));
    int bright = 0;
    for (int32_t y = 16; y < 16 + 26; ++y)
      for (int32_t x = 21; x < 21 + 26; ++x) bright += pixel(pic, x, y)[1] >= 128;
    EXPECT_GT(bright, 30) << line;
  }
}

}  // namespace
}  // namespace kv::test
