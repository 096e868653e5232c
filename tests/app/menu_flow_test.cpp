// The main menu and the message boxes driven the way a player drives them: menu commands and answers
// arriving as input events while the script runs, and what the script sees afterwards.
#include <gtest/gtest.h>

#include "app/menu_commands.h"
#include "app/menu_model.h"
#include "app/window_proc.h"
#include "script/codepage.h"
#include "sound/sound.h"
#include "support/harness.h"
#include "text/display_text.h"
#include "sound/sound_fixtures.h"

namespace kv::test {
namespace {

using platform::MsgId;

TEST(MenuFlow, QuestionBoxesStoreTheAnswer) {
  struct Case {
    const char* command;
    const char* answer;  // "" = no answer queued: the first button
    int32_t want;
  } cases[] = {
      {"yesnobox", "yes", 1},   {"yesnobox", "no", 0},       {"yesnobox", "cancel", 0},  // close box / Escape
      {"yesnobox", "", 1},      {"okcancelbox", "ok", 1},    {"okcancelbox", "cancel", 0},
      {"okcancelbox", "", 1},
  };
  for (const auto& c : cases) {
    RunOptions o;
    if (*c.answer) o.input = std::string("at 0 answer ") + c.answer + "\n";
    // The wait lets the queued answer arrive before the question.
    auto r = run_script(game_body("mov %0,7\nwait 100\n" + std::string(c.command) + " %0,\"q?\",\"title\""), o);
    ASSERT_TRUE(r.ok()) << c.command << describe(r);
    EXPECT_EQ(r.num(0), c.want) << c.command << " " << c.answer;
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0], "[title] q?");
  }
}

// The text-speed items choose which entry of the speed table the text is shown at.
TEST(MenuFlow, TextSpeedItemsChooseTheSpeed) {
  struct Case {
    int id;
    int32_t choice;
  } cases[] = {{kCmdSpeedSlow, 0}, {kCmdSpeedNormal, 1}, {kCmdSpeedFast, 2}};
  for (const auto& c : cases) {
    RunOptions o;
    o.input = "at 600 menu " + std::to_string(c.id) + "\n";
    // `textspeeddefault` hands the speed back to the menu's choice.
    auto r = run_script(game_body("textspeed 20\ntextspeeddefault\nwait 700"), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    Engine& e = *r.engine;
    EXPECT_EQ(e.app.menu.text_speed_choice, c.choice);
    EXPECT_EQ(effective_text_speed(e), e.text.speed_table[size_t(c.choice)]) << c.id;
    EXPECT_TRUE(menu_item_checked(e, c.id));
  }
  // The three entries differ, so the choice is seen in how fast the text appears.
  auto r = run_script(game_body("wait 1"));
  const auto& t = r.engine->text.speed_table;
  EXPECT_GT(t[0], t[1]);
  EXPECT_GT(t[1], t[2]);
}

TEST(MenuFlow, SkipAndAutoModeFromTheMenu) {
  struct Case {
    int id;
    int32_t isskip;
  } cases[] = {{kCmdSkip, 1}, {kCmdAutoMode, 2}};
  for (const auto& c : cases) {
    RunOptions o;
    o.input = "at 600 menu " + std::to_string(c.id) + "\n";
    auto r = run_script(game_body("wait 700\nisskip %0"), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(0), c.isskip) << c.id;
  }
  // A click while skipping only ends skipping.
  RunOptions o;
  o.input = "at 600 menu 40006\nat 800 click\n";
  auto r = run_script(game_body("wait 1000\nisskip %0"), o);
  EXPECT_EQ(r.num(0), 0);
}

TEST(MenuFlow, EndItemAsksBeforeClosing) {
  struct Case {
    const char* answer;
    int32_t reached;  // the script ran past the question
  } cases[] = {{"yes", 0}, {"no", 1}};
  for (const auto& c : cases) {
    RunOptions o;
    o.input = std::string("at 600 answer ") + c.answer + "\nat 600 menu 40001\n";
    auto r = run_script(game_body("wait 1000\nmov %0,1"), o);
    EXPECT_EQ(r.status, 0) << c.answer;
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.num(0), c.reached) << c.answer;
    ASSERT_FALSE(r.boxes().empty());
    EXPECT_EQ(r.boxes()[0], "[退出确认] 确定要退出吗？");
  }
}

// In full screen the bar is hidden, shows while the pointer is in the top 20 rows and when Alt is
// released, and never shows in a window without a menu.
TEST(MenuFlow, FullScreenBarFollowsThePointerAndAlt) {
  auto r = run_script("*define\ngame\n*start\nend\n");
  Engine& e = *r.engine;
  run_menu_command(e, kCmdFullScreen);
  ASSERT_TRUE(e.platform.fullscreen());
  struct Step {
    platform::Message m;
    bool visible;
  } steps[] = {
      {{MsgId::MouseMove, 0, 100, 200}, false}, {{MsgId::MouseMove, 0, 100, 19}, true},
      {{MsgId::MouseMove, 0, 100, 20}, false},  {{MsgId::MouseMove, 0, 5, 0}, true},
      {{MsgId::MouseMove, 0, 5, 300}, false},   {{MsgId::KeyUp, int32_t(platform::Key::Alt), 0, 0}, true},
      {{MsgId::KeyUp, int32_t(platform::Key::Ctrl), 0, 0}, true},
  };
  int i = 0;
  for (const auto& s : steps) {
    window_proc(e, s.m);
    EXPECT_EQ(e.platform.menu_bar().visible, s.visible) << "step " << i;
    ++i;
  }
  run_menu_command(e, kCmdWindow);
  EXPECT_FALSE(e.platform.fullscreen());
  window_proc(e, {MsgId::MouseMove, 0, 100, 200});
  EXPECT_TRUE(e.platform.menu_bar().visible);  // in a window the bar always shows
  // Alt+Enter is the accelerator that switches between the two.
  run_menu_command(e, kCmdToggleScreen);
  for (platform::Message m; e.platform.queue().take(&m);) window_proc(e, m);
  EXPECT_TRUE(e.platform.fullscreen());
}

// After `definereset` the define block runs again: its `resetmenu` is allowed once more and builds
// the custom menu anew (not twice over); `deletemenu` stays in force.
TEST(MenuFlow, DefineresetRebuildsTheMenu) {
  const std::string start =
      "*start\nfileexist %1,\"again\"\nif %1=1 goto *fin\nfilecreate \"again\"\ndefinereset\n*fin\nend\n";
  struct Case {
    std::string define;
    std::vector<std::string> top;
    bool visible;
  } cases[] = {
      {"resetmenu\ninsertmenu \"b\",end\ninsertmenu \"a\",reset\n", {"a", "b"}, true},
      {"deletemenu\n", {}, false},
  };
  for (const auto& c : cases) {
    auto r = run_script("*define\n" + c.define + "game\n" + start);
    ASSERT_TRUE(r.ok()) << c.define << describe(r);
    const auto& bar = r.engine->platform.menu_bar();
    EXPECT_EQ(bar.visible, c.visible) << c.define;
    if (!c.visible) continue;
    std::vector<std::string> top;
    for (const auto& m : bar.items) top.push_back(m.text);
    EXPECT_EQ(top, c.top) << c.define;
  }
  // The reset item restarts the game from *start: the custom menu stays as the define block made it.
  RunOptions o;
  o.input = "at 600 answer yes\nat 600 menu 40028\n";
  auto r = run_script("*define\nresetmenu\ninsertmenu \"r\",reset\ngame\n*start\nadd %300,1\nif %300=1 wait 1000\nend\n",
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(300), 2);
  ASSERT_EQ(r.engine->platform.menu_bar().items.size(), 1u);
  EXPECT_EQ(r.engine->platform.menu_bar().items[0].text, "r");
}

// CD off silences a playing CD track at once; CD on plays the selected track again.
TEST(MenuFlow, CdItemsStopAndRestartTheTrack) {
  Tone t;
  t.seconds = 4.0;
  RunOptions o;
  o.files["cd/track02.wav"] = tone_file(t);
  // The timer read before and after each menu command brackets the moment it takes effect.
  SoundRun r = run_sound_script(
      "resettimer\nplay \"*2\"\nwait 400\ngettimer %0\nmenu_cd_off\ngettimer %1\nwait 400\n"
      "gettimer %2\nmenu_cd_on\ngettimer %3\nwait 400\n",
      o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  const double tone = sine_rms(t.amplitude);
  int t0 = r.heard.first_sound_ms();
  ASSERT_GE(t0, 500);
  auto at = [&](int n) { return t0 + r.result.num(n); };
  EXPECT_NEAR(r.heard.rms(t0 + 50, at(0)), tone, tone * 0.05);
  EXPECT_LT(r.heard.rms(at(1) + 20, at(2)), tone * 0.01);
  EXPECT_NEAR(r.heard.rms(at(3) + 20, at(3) + 350), tone, tone * 0.05);
  EXPECT_TRUE(r.result.engine->app.menu.cd_on);
}

// The CD drive and the ducking mode come back at the next start from the environment file.
TEST(MenuFlow, CdDriveAndDuckingModeOutliveTheRun) {
  RunOptions o;
  o.input = "at 0 answer 1\nat 600 menu 40020\n";
  o.before_run = [](Engine& e) { e.sound.cd_drive = "/dev/srX"; };
  auto first = run_script(game_body("bgmdownmode 1\nwait 700"), o);
  ASSERT_TRUE(first.ok()) << describe(first);
  auto second = run_game(first.dir->path());
  ASSERT_TRUE(second.ok()) << describe(second);
  EXPECT_EQ(sound_cd_drive(*second.engine), "/dev/srX");
  EXPECT_EQ(sound_ducking_mode(*second.engine), 1);
}

}  // namespace
}  // namespace kv::test
