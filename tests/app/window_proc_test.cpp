#include <gtest/gtest.h>

#include "app/pump.h"
#include "app/window_proc.h"
#include "sound/mixer.h"
#include "support/harness.h"

namespace kv::test {
namespace {

using platform::Message;
using platform::MsgId;

// A fresh engine after its define block, for feeding messages straight to the window procedure.
RunResult idle_engine() { return run_script(game_body("")); }

TEST(WindowProc, ClickWhileSkippingOnlyStopsSkipping) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  e.app.input.skip_mode = true;
  window_proc(e, {MsgId::LButtonUp, 0, 10, 20});
  EXPECT_FALSE(e.app.input.skip_mode);
  EXPECT_FALSE(e.app.input.left_click);
  window_proc(e, {MsgId::LButtonUp, 0, 10, 20});
  EXPECT_TRUE(e.app.input.left_click);
  EXPECT_EQ(e.app.input.click_x, 10);
  EXPECT_EQ(e.app.input.click_y, 20);
  window_proc(e, {MsgId::RButtonUp, 0, 3, 4});
  EXPECT_TRUE(e.app.input.right_click);
}

TEST(WindowProc, SpaceAndEnterCountAsClicksUnlessGetenter) {
  struct Case {
    int ch;
    bool getenter;
    bool click;
  } cases[] = {{' ', false, true}, {'\r', false, true}, {'\r', true, false}, {' ', true, true}, {'x', false, false}};
  for (const auto& c : cases) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    e.app.input.getenter_mode = c.getenter;
    e.app.input.skip_mode = true;
    window_proc(e, {MsgId::Char, c.ch, 0, 0});
    EXPECT_EQ(e.app.input.left_click, c.click) << c.ch;
    EXPECT_FALSE(e.app.input.skip_mode);  // any character stops skipping
    EXPECT_EQ(e.app.input.last_param, c.ch);
  }
}

TEST(WindowProc, CloseAnsweredNoKeepsRunningAndYesEnds) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  e.platform.set_input_script(platform::parse_input_script("at 0 answer no\n"));
  e.platform.poll();
  handle_close(e);  // answered no: returns normally
  EXPECT_FALSE(e.app.quit);
  EXPECT_EQ(e.platform.shown_boxes().back(), "[退出确认] 确定要退出吗？");
  EXPECT_THROW(handle_close(e), EngineExit);  // no answer queued: the first button, yes
  EXPECT_TRUE(e.app.quit);
}

TEST(WindowProc, MenuCommandsSetTheirStates) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  struct Case {
    int id;
    bool MenuState::*flag;
    bool value;
  } cases[] = {{kCmdSoundOff, &MenuState::sound_on, false}, {kCmdSoundOn, &MenuState::sound_on, true},
               {kCmdReadSkipOff, &MenuState::read_skip, false}, {kCmdPageDisplayOn, &MenuState::page_display, true},
               {kCmdPageDisplayOff, &MenuState::page_display, false}};
  for (const auto& c : cases) {
    window_proc(e, {MsgId::Command, c.id, 0, 0});
    EXPECT_EQ(e.app.menu.*c.flag, c.value) << c.id;
  }
  window_proc(e, {MsgId::Command, kCmdSpeedFast, 0, 0});
  EXPECT_EQ(e.app.menu.text_speed_choice, 2);
  window_proc(e, {MsgId::Command, kCmdSkip, 0, 0});
  EXPECT_TRUE(e.app.input.skip_mode);  // no read-flag array: skip always allowed
  window_proc(e, {MsgId::Command, kCmdToggleScreen, 0, 0});
  ASSERT_TRUE(pump_once(e));
  EXPECT_TRUE(e.platform.fullscreen());
}

TEST(WindowProc, TheTimerPostsOneMessageEvery30Ms) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  int ticks = 0;
  e.platform.start_timer(30);
  for (int i = 0; i < 100; ++i) {  // 5 ms steps: 500 ms
    e.platform.poll();
    platform::Message m;
    while (e.platform.queue().take(&m)) ticks += m.id == MsgId::Timer;
    e.platform.sleep_ms(5);
  }
  EXPECT_GE(ticks, 14);
  EXPECT_LE(ticks, 17);
}

TEST(WindowProc, TimerMessagesFreeTheChannelsOfSoundsThatEnded) {
  // A one-shot sound that reached its end keeps its channel until a timer message comes.
  for (bool timer : {false, true}) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    ASSERT_TRUE(e.sound.mixer);
    sound::Mixer& m = *e.sound.mixer;
    auto pcm = std::make_shared<sound::PcmSound>();
    pcm->samples.assign(20, 1000);
    m.channel_load(1, pcm);
    m.channel_play(1, false, 0);
    std::vector<int16_t> out(200);
    m.render(out.data(), 100);
    ASSERT_TRUE(m.channel_loaded(1));
    if (timer)
      e.platform.start_timer(30);
    else
      e.platform.stop_timer();  // the finished run left it running
    for (int i = 0; i < 20; ++i) pump_or_idle(e);
    EXPECT_EQ(m.channel_loaded(1), !timer) << (timer ? "with" : "without") << " the timer";
  }
}

TEST(WindowProc, ScriptedEventsAndTheEndComeWhileSkipModeRacesThroughPages) {
  // Skip mode never waits; the clock still moves, so the click that ends skip mode and the exit
  // deadline arrive (headless, the run used to spin at one virtual moment forever).
  RunOptions o;
  o.input = "at 1000 menu 40006\nat 1100 click\n";
  o.exit_after_ms = 2000;
  auto r = run_script(game_body("*loop\n\x82\xa0\x82\xa2@\n\x82\xa4\\\ngoto *loop"), o);
  EXPECT_TRUE(r.ok()) << describe(r);
  EXPECT_FALSE(r.engine->app.input.skip_mode);  // the click at 1100 ended it
  EXPECT_GE(r.engine->platform.now_ms(), 2000u);
}

TEST(WindowProc, ScriptedQuitEndsTheRunAtItsTime) {
  RunOptions o;
  o.input = "at 1000 quit\n";
  auto r = run_script("*define\ngame\n*start\n*l\nwait 100\ngoto *l\n", o);
  EXPECT_TRUE(r.ok()) << describe(r);
  EXPECT_TRUE(r.engine->app.quit);
  EXPECT_GE(r.engine->platform.now_ms(), 1000u);
  EXPECT_LT(r.engine->platform.now_ms(), 1200u);
}

TEST(Pump, SkipKeyFollowsCtrlAndCtrlAlt) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  e.platform.set_input_script(platform::parse_input_script("at 0 keydown ctrl\n"));
  e.platform.poll();
  EXPECT_EQ(skip_key(e), 0x8000);
  e.app.ctrlalt = true;
  EXPECT_EQ(skip_key(e), 0);
}

}  // namespace
}  // namespace kv::test
