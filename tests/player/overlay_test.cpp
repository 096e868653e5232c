// The marks the window draws over the game picture: the automatic-mode mark, the wait mark of a game
// without a wait cursor and the quick save's note are in what the window shows, never in the game's
// own picture.
#include <gtest/gtest.h>

#include "player/menu_test_util.h"
#include "support/harness.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0";
const Rgb3 kBg{0x33, 0x66, 0x99};

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }

// Pixels of an area that are not the background colour.
int32_t marked(const Surface& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t n = 0;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) n += rgb_at(s, x, y) != kBg;
  return n;
}

TEST(Overlay, MarksShowOnTheWindowButNotInTheGamePicture) {
  TempDir out;
  const std::string d = out.path() + "/";
  RunOptions o;
  // 1000: waiting, no marks but the wait mark; 1100: quick save's note; 2000: automatic mode on; the
  // note has gone by then.
  o.input = at(1000, "shot " + d + "wait.png") + at(1100, "key f5") + at(1200, "shot " + d + "note.png") +
            at(4000, "menu 40019") + at(4010, "shot " + d + "auto.png");
  o.exit_after_ms = 4100;
  o.before_run = [](Engine& e) { e.player.overlay_on = true; };
  // The text window sits low on the screen, so the corners show the background.
  auto r = run_script(game_body("bg #336699,1\nsetwindow 16,400,20,2,26,26,0,2,0,1,0,#ffffff,0,380,639,479\n"
                                "automode_time 100000\ntextspeed 0\n" + A + "\\\n" + A + "\\\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  auto wait = read_shot(d + "wait.png"), note = read_shot(d + "note.png"), autom = read_shot(d + "auto.png");
  ASSERT_TRUE(wait && note && autom);
  EXPECT_EQ(marked(*wait, 0, 0, 639, 100), 0);
  EXPECT_GT(marked(*wait, 0, 380, 639, 479), 26 * 26 / 8);  // the text and the wait mark
  EXPECT_GT(marked(*note, 0, 0, 200, 40), 50);                // "保存しました" top left
  EXPECT_EQ(marked(*note, 440, 0, 639, 40), 0);
  EXPECT_GT(marked(*autom, 440, 0, 639, 40), 20);             // "AUTO" top right
  EXPECT_EQ(marked(*autom, 0, 0, 200, 40), 0);
  // The game's own picture holds none of them.
  EXPECT_EQ(marked(r.engine->graphics.display, 0, 0, 639, 40), 0);
  EXPECT_EQ(marked(r.engine->graphics.window, 0, 0, 639, 40), 0);
}

TEST(Overlay, HeadlessRunsDrawNoMarksUnlessAsked) {
  TempDir out;
  RunOptions o;
  o.input = at(1000, "menu 40019") + at(1010, "shot " + out.path() + "/auto.png");
  o.exit_after_ms = 1100;
  auto r = run_script(game_body("bg #336699,1\nsetwindow 16,400,20,2,26,26,0,2,0,1,0,#ffffff,0,380,639,479\n"
                                "automode_time 100000\ntextspeed 0\n" + A + "\\\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  auto shot = read_shot(out.path() + "/auto.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(marked(*shot, 440, 0, 639, 40), 0);
}

}  // namespace
}  // namespace kv::test
