// The text window around scene changes: which commands take it off the screen under each erase
// mode, and the window effect they use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/harness.h"

namespace kv::test {
namespace {

struct HideCase {
  int erase_mode;
  const char* command;
  bool still_shown;
};

class SceneHidesWindow : public ::testing::TestWithParam<HideCase> {};

TEST_P(SceneHidesWindow, FollowsTheEraseMode) {
  const HideCase c = GetParam();
  // The window comes up with the first character; `/` ends the line without a wait.
  auto r = run_script(game_body("erasetextwindow " + std::to_string(c.erase_mode) + "\n\x82\xA0/\n" + c.command +
                                "\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->text.window_shown, c.still_shown);
  EXPECT_EQ(r.engine->text.window_visible, c.still_shown);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SceneHidesWindow,
    ::testing::Values(HideCase{1, "tal c,128,1", false}, HideCase{2, "tal c,128,1", true},
                      HideCase{2, "bg black,1", false}, HideCase{0, "bg black,1", true},
                      HideCase{2, "strsp 3,\"\x82\xA0\",0,0,1,1,20,20,0,0,0,0", false},
                      HideCase{0, "textoff", false}),
    // Named by erase mode and command word, so each case keeps its name from build to build.
    [](const ::testing::TestParamInfo<HideCase>& info) {
      std::string word(info.param.command, std::strcspn(info.param.command, " "));
      return "erase" + std::to_string(info.param.erase_mode) + "_" + word;
    });

TEST(TextWindow, HidingUsesTheWindowEffect) {
  // A 300 ms crossfade as the window effect: hiding before `bg ...,1` takes its time.
  auto r = run_script(game_body(
      "windoweffect 10,300\n\x82\xA0/\nresettimer\nbg black,1\ngettimer %0\n"
      "windoweffect 1\n\x82\xA0/\nresettimer\nbg black,1\ngettimer %1\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_GE(r.num(0), 200);  // the effect paces its frames over most of the duration
  EXPECT_LT(r.num(1), 100);
}

}  // namespace
}  // namespace kv::test
