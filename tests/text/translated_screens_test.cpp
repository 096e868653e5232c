// Screenshots of a translated game: a title screen of custom-selection buttons and a right-click
// menu whose English captions have an odd number of letters show every letter, exactly as display
// text draws the same strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "script/codepage.h"
#include "support/harness.h"
#include "support/png_pixel.h"

namespace kv::test {
namespace {

std::string sj(const char* utf8) { return CodePage(932).from_utf8(utf8); }

// A screenshot with the checks these tests make of it.
struct Shot : PngPicture {
  bool lit(int x, int y) const {
    const std::array<uint8_t, 3> p = at(x, y);
    return p[0] > 96 || p[1] > 96 || p[2] > 96;
  }
  // Lit pixels in the rectangle.
  int ink(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += lit(x, y);
    return n;
  }
};

Shot read_shot(const std::string& path) { return Shot{read_png(path)}; }

// The same picture of lit pixels in two rectangles of the same size.
bool same_ink(const Shot& a, int ax, int ay, const Shot& b, int bx, int by, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (a.lit(ax + x, ay + y) != b.lit(bx + x, by + y)) return false;
  return true;
}

TEST(TranslatedScreens, TitleButtonsAndMenuCaptionsShowEveryLetter) {
  TempDir dir;
  const std::string title = dir.path() + "/title.png", menu = dir.path() + "/menu.png";
  RunOptions o;
  o.input = "at 1000 shot " + title + "\nat 1100 click 600 20\nat 1300 rclick\nat 1500 shot " + menu +
            "\nat 1600 rclick\nat 1800 click\n";
  auto r = run_script("*define\nrmenu \"Go home\",reset,\"Save\",save,\"Skip\",skip\ngame\n*start\n"
                      "csel \"" + sj("Start　Game") + "\",*a,\"Quit\",*a\n*customsel\n"
                      "cselbtn 0,1,100,100\ncselbtn 1,2,100,150\nselectbtnwait %0\n*a\n"
                      "textspeed 0\n" + sj("あ") + "@\nend\n",
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const Shot t = read_shot(title), m = read_shot(menu);
  ASSERT_EQ(t.width, 640);
  ASSERT_EQ(m.width, 640);

  // The same strings drawn by display text, their first line placed where the buttons are.
  TempDir ref_dir;
  const std::string ref = ref_dir.path() + "/ref.png";
  RunOptions ro;
  ro.input = "at 1000 shot " + ref + "\nat 1100 click\n";
  auto rr = run_script(game_body("setwindow 100,100,23,3,26,26,0,24,0,1,1,#999999,0,0,639,479\n"
                                 "#aaaaaa\n`" + sj("Start　Game") + "\n`Quit@"),
                       ro);
  ASSERT_TRUE(rr.ok()) << describe(rr);
  const Shot d = read_shot(ref);
  // "Start　Game": 5 half cells, a whole cell, 4 half cells; "Quit" two cells.
  EXPECT_TRUE(same_ink(t, 90, 98, d, 90, 98, 6 * 26 + 20, 30));
  EXPECT_TRUE(same_ink(t, 90, 148, d, 90, 148, 2 * 26 + 20, 30));
  for (int half : {0, 1, 2, 3, 4, 7, 8, 9, 10})  // S t a r t, G a m e
    EXPECT_GT(t.ink(100 + 13 * half, 100, 100 + 13 * half + 13, 126), 5) << "half cell " << half;

  // The menu: three captions centred on the longest (7 half cells of 26-pixel glyphs) from x = 275,
  // lines of 28 pixels, the first starting 28 pixels above the middle.
  const int left = 320 - 26 * 7 / 4, top = 240 - 28;
  for (int half = 0; half < 7; ++half) {
    if (half == 2) continue;  // the blank
    EXPECT_GT(m.ink(left + 13 * half, top, left + 13 * half + 13, top + 26), 5) << "Go home, half cell " << half;
  }
  for (int half = 0; half < 4; ++half)
    EXPECT_GT(m.ink(left + 13 * half, top + 28, left + 13 * half + 13, top + 28 + 26), 5) << "Save " << half;
  EXPECT_EQ(m.ink(left + 13 * 7 + 2, top, left + 13 * 9, top + 3 * 28), 0);
}

// Lit columns of a band of rows: the leftmost and the rightmost.
std::pair<int, int> ink_extent(const Shot& s, int y0, int y1) {
  int left = s.width, right = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.lit(x, y)) left = std::min(left, x), right = std::max(right, x);
  return {left, right};
}

// A UTF-8 game's menu captions and save screen are centred by cells, not by bytes.
TEST(TranslatedScreens, UtfMenusAreCentred) {
  TempDir dir;
  const std::string menu = dir.path() + "/menu.png", save = dir.path() + "/save.png";
  RunOptions o;
  o.codepage = 65001;
  o.input = "at 1300 rclick\nat 1500 shot " + menu + "\nat 1600 rclick\nat 1700 click\n" +
            "at 2000 shot " + save + "\nat 2100 rclick\n";
  auto r = run_script("*define\nrmenu \"セーブ\",save,\"ロード\",load\ngame\n*start\ntextspeed 0\n"
                      "あ@\nsystemcall save\nend\n",
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const Shot m = read_shot(menu), sv = read_shot(save);
  ASSERT_EQ(m.width, 640);
  ASSERT_EQ(sv.width, 640);
  // The two captions lie in the two lines around the middle.
  auto [ml, mr] = ink_extent(m, 240 - 28, 240 + 28);
  ASSERT_LT(ml, mr);
  EXPECT_LE(std::abs(ml + mr - 640), 8) << ml << ".." << mr;
  // The slot lines of the save screen.
  auto [sl, sr] = ink_extent(sv, 200, 300);
  ASSERT_LT(sl, sr);
  EXPECT_LE(std::abs(sl + sr - 640), 30) << sl << ".." << sr;
}

}  // namespace
}  // namespace kv::test
