// The lookback viewer as the player uses it: opened by the wheel in a click wait, paged with the
// wheel, the keys and the buttons, closed by a right click; what it draws, measured in screenshots.
#include <gtest/gtest.h>

#include "player/menu_test_util.h"
#include "support/harness.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xA0";  // あ
const Rgb3 kLookbackYellow{255, 255, 64};
const Rgb3 kWhite{255, 255, 255};

// Three pages of one, two and three characters, then a fourth page waiting for a click. The window
// is the default one over a black picture, so text is the only colour on the screen.
std::string three_pages() {
  return "*define\npretextgosub *tag\ngame\n*tag\ngettag $9\nreturn\n*start\ntextspeed 0\n"
         "[Alice]" + A + "\\\n" + A + A + "\\\n" + A + A + A + "\\\n" + A + A + A + A + "@\n"
         "mov %1,1\nend\n";
}

// Width in cells of the lookback-coloured text of a shot (0 when there is none).
int cells_shown(const Surface& s) {
  Box b = find_colour(s, kLookbackYellow, 0, 0, 600, 470);
  if (b.count == 0) return 0;
  return (b.right - 21) / 26 + 1;
}

TEST(LookbackViewer, WheelOpensPagesAndRightClickCloses) {
  TempDir out;
  const std::string d = out.path() + "/";
  RunOptions o;
  o.input =
      "at 1000 click\nat 1100 click\nat 1200 click\n"
      "at 1300 wheel 1\nat 1400 shot " + d + "k1.png\n"     // newest page: three characters
      "at 1500 wheel 1\nat 1600 shot " + d + "k2.png\n"     // two
      "at 1700 wheel 1\nat 1800 shot " + d + "k3.png\n"     // one: the oldest, tagged Alice
      "at 1900 wheel 1\nat 2000 shot " + d + "k3b.png\n"    // nothing older: stays
      "at 2100 key pagedown\nat 2200 shot " + d + "k2b.png\n"
      "at 2300 wheel -1\nat 2400 shot " + d + "k1b.png\n"
      "at 2500 rclick\nat 2600 shot " + d + "closed.png\n"
      "at 2700 click\n";
  auto r = run_script(three_pages(), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  const std::pair<const char*, int> expect[] = {{"k1", 3}, {"k2", 2}, {"k3", 1}, {"k3b", 1}, {"k2b", 2}, {"k1b", 3}};
  for (auto [name, cells] : expect) {
    auto shot = read_shot(d + name + ".png");
    ASSERT_TRUE(shot) << name;
    EXPECT_EQ(cells_shown(*shot), cells) << name;
    // The page's own text is not drawn under the lookback.
    EXPECT_EQ(find_colour(*shot, kWhite).count, 0) << name;
  }
  auto closed = read_shot(d + "closed.png");
  ASSERT_TRUE(closed);
  EXPECT_EQ(find_colour(*closed, kLookbackYellow).count, 0);
  // The fourth page is back in white: four cells from the text origin.
  Box page = find_colour(*closed, kWhite);
  ASSERT_GT(page.count, 0);
  EXPECT_EQ((page.right - 21) / 26 + 1, 4);
  EXPECT_FALSE(r.engine->menus.lookback.active);
}

TEST(LookbackViewer, ButtonsShowOnlyWhereAPageLies) {
  // Buttons of 20 x 10: red up, green down (both looks the same).
  TempDir out;
  const std::string d = out.path() + "/";
  RunOptions o;
  o.input = "at 1300 wheel 1\nat 1400 shot " + d + "newest.png\nat 1500 wheel 1\nat 1600 shot " + d +
            "middle.png\nat 1700 wheel 1\nat 1800 shot " + d + "oldest.png\nat 1900 rclick\n";
  o.autoclick_ms = 0;
  std::string script = three_pages();
  script.replace(script.find("*start\n"), 7,
                 "*start\nlookbackbutton \":c;up.bmp\",\":c;up.bmp\",\":c;dn.bmp\",\":c;dn.bmp\"\n");
  o.input = "at 1000 click\nat 1100 click\nat 1200 click\n" + o.input + "at 2000 click\n";
  o.files["up.bmp"] = solid_bmp(20, 10, 255, 0, 0);
  o.files["dn.bmp"] = solid_bmp(20, 10, 0, 255, 0);
  auto r = run_script(script, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  struct Expect {
    const char* name;
    bool up, down;
  };
  for (Expect x : {Expect{"newest", true, false}, Expect{"middle", true, true}, Expect{"oldest", false, true}}) {
    auto shot = read_shot(d + x.name + ".png");
    ASSERT_TRUE(shot) << x.name;
    EXPECT_EQ(find_colour(*shot, {255, 0, 0}).count > 0, x.up) << x.name;
    EXPECT_EQ(find_colour(*shot, {0, 255, 0}).count > 0, x.down) << x.name;
  }
}

TEST(LookbackViewer, AButtonClickedKeepsItsHoverLookOnTheNextPage) {
  // Up button red, blue while the pointer is over it. A first run finds where it is drawn; the second
  // clicks it and, without moving, looks at the next page: the pointer is still over the button.
  std::string script = three_pages();
  script.replace(script.find("*start\n"), 7,
                 "*start\nlookbackbutton \":c;on.bmp\",\":c;up.bmp\",\":c;dn.bmp\",\":c;dn.bmp\"\n");
  RunOptions o;
  o.files["up.bmp"] = solid_bmp(20, 10, 255, 0, 0);
  o.files["on.bmp"] = solid_bmp(20, 10, 0, 0, 255);
  o.files["dn.bmp"] = solid_bmp(20, 10, 0, 255, 0);
  const std::string pages = "at 1000 click\nat 1100 click\nat 1200 click\nat 1300 wheel 1\n";
  TempDir out;
  const std::string first = out.path() + "/first.png", turned = out.path() + "/turned.png";
  o.input = pages + "at 1400 shot " + first + "\nat 1500 rclick\nat 2000 click\n";
  ASSERT_TRUE(run_script(script, o).ok());
  auto shot = read_shot(first);
  ASSERT_TRUE(shot);
  const Box up = find_colour(*shot, {255, 0, 0});
  ASSERT_GT(up.count, 0);
  const std::string at = std::to_string((up.left + up.right) / 2) + " " + std::to_string((up.top + up.bottom) / 2);
  o.input = pages + "at 1400 move " + at + "\nat 1500 click " + at + "\nat 1600 shot " + turned +
            "\nat 1700 rclick\nat 2000 click\n";
  auto r = run_script(script, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  shot = read_shot(turned);
  ASSERT_TRUE(shot);
  EXPECT_GT(find_colour(*shot, {0, 0, 255}).count, 0);
  EXPECT_EQ(find_colour(*shot, {255, 0, 0}).count, 0);
}

TEST(LookbackViewer, NothingToShowChangesNothing) {
  RunOptions o;
  o.input = "at 1000 wheel 1\nat 1100 click\n";
  auto r = run_script(game_body("textspeed 0\n" + A + "@\nmov %1,1\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  EXPECT_FALSE(r.engine->menus.lookback.active);
}

TEST(LookbackViewer, RightClickModeLookback) {
  TempDir out;
  RunOptions o;
  o.input = "at 1000 click\nat 1100 rclick\nat 1200 shot " + out.path() + "/lb.png\nat 1300 key escape\nat 1400 click\n";
  auto r = run_script(game_body("rlookback\ntextspeed 0\n" + A + A + "\\\n" + A + "@\nmov %1,1\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  auto shot = read_shot(out.path() + "/lb.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(cells_shown(*shot), 2);
}

}  // namespace
}  // namespace kv::test
