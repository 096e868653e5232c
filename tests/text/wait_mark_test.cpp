// The click wait's mark (the game's own cursor, or the window's mark when the game has none) is
// gone once the wait is over: a selection drawn where the text ended shows its options without it.
#include <gtest/gtest.h>

#include "player/menu_test_util.h"
#include "support/harness.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0";
const Rgb3 kRed{255, 0, 0};

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }

// Two click waits on a line, then a selection whose first option starts where the second wait's mark
// was; screenshots while that wait and the selection are shown. For the window's own mark the game's
// cursor is taken away before the second wait.
struct Shots {
  std::optional<Surface> wait, select;  // what the window showed
  Surface wait_picture, select_picture; // the game's picture at the same times
  RunResult run;
};

Shots run_wait_then_select(const std::string& cursor_setting, bool player_marks) {
  TempDir out;
  const std::string d = out.path() + "/";
  RunOptions o;
  o.input = at(950, "click 600 20") + at(1000, "shot " + d + "wait.png") + at(1100, "click 600 20") +
            at(1300, "shot " + d + "select.png");
  o.exit_after_ms = 1400;
  o.files = {{"mark.bmp", solid_bmp(3 * 12, 12, 255, 0, 0)}};
  Shots s;
  o.before_run = [player_marks, &s](Engine& e) {
    e.player.overlay_on = player_marks;
    e.platform.set_poll_probe([&s, &e, player_marks](uint32_t now) {
      // Without a cursor of the game's own the window draws its mark at the click wait.
      if (player_marks && now >= 900) e.text.cursors[0].image.reset();
      if (now >= 1000 && s.wait_picture.empty()) s.wait_picture = e.graphics.display;
      if (now >= 1300 && s.select_picture.empty()) s.select_picture = e.graphics.display;
    });
  };
  s.run = run_script(game_body("bg #336699,1\n" + cursor_setting + "textspeed 0\n" + A + "@" + A + A + "@\n" +
                               "select \"" + A + "\",*a,\"" + A + A + "\",*b\n*a\n*b\n"),
                     o);
  s.wait = read_shot(d + "wait.png");
  s.select = read_shot(d + "select.png");
  return s;
}

TEST(WaitMark, TheGamesCursorIsGoneWhenTheOptionsShow) {
  Shots s = run_wait_then_select("setcursor 0,\":c/3,100,0;mark.bmp\",0,0\n", false);
  ASSERT_TRUE(s.run.ok()) << describe(s.run);
  ASSERT_TRUE(s.wait && s.select);
  EXPECT_GT(find_colour(*s.wait, kRed).count, 100);  // the cursor at the click wait
  EXPECT_EQ(find_colour(*s.select, kRed).count, 0);
  EXPECT_EQ(find_colour(s.run.engine->graphics.display, kRed).count, 0);
}

// Pixels where the window shows something other than the game's picture.
int32_t marked(const Surface& shot, const Surface& picture) {
  int32_t n = 0;
  for (int32_t y = 0; y < shot.height; ++y)
    for (int32_t x = 0; x < shot.width; ++x) n += rgb_at(shot, x, y) != rgb_at(picture, x, y);
  return n;
}

TEST(WaitMark, TheWindowsMarkIsGoneWhenTheOptionsShow) {
  // No cursor of the game's own: the window draws its mark.
  Shots s = run_wait_then_select("", true);
  ASSERT_TRUE(s.run.ok()) << describe(s.run);
  ASSERT_TRUE(s.wait && s.select);
  EXPECT_GT(marked(*s.wait, s.wait_picture), 20);  // the mark at the click wait
  EXPECT_EQ(marked(*s.select, s.select_picture), 0);
}

// The window keeps a copy of what it shows; the window's marks are taken away by showing that copy.
// Text and the game's cursor drawn at a click wait are in it, as on the screen.
TEST(WaitMark, TheWindowsCopyHoldsTheTextAndTheCursorOfAWait) {
  Surface shown, copy;
  RunOptions o;
  o.input = at(1000, "click 600 20");
  o.files = {{"mark.bmp", solid_bmp(3 * 12, 12, 255, 0, 0)}};
  o.before_run = [&](Engine& e) {
    e.platform.set_poll_probe([&](uint32_t now) {
      if (now >= 900 && copy.empty()) {
        shown = e.graphics.display;
        copy = e.graphics.window;
      }
    });
  };
  auto r = run_script(game_body("bg #336699,1\nsetcursor 0,\":c/3,100,0;mark.bmp\",0,0\ntextspeed 0\n" + A + A + "@\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  ASSERT_FALSE(copy.empty());
  EXPECT_GT(find_colour(copy, kRed).count, 100);
  EXPECT_EQ(marked(copy, shown), 0);
}

}  // namespace
}  // namespace kv::test
