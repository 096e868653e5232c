// Timed waits, automatic mode, traps and the mode queries.
#include <gtest/gtest.h>

#include "graphics/bmp_file.h"
#include "platform/platform.h"
#include "support/harness.h"
#include "support/test_platform.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0";

int32_t elapsed(const std::string& body, const std::string& input) {
  RunOptions o;
  o.input = input;
  auto r = run_script(game_body("textspeed 0\nresettimer\n" + body + "\ngettimer %1"), o);
  EXPECT_TRUE(r.ok()) << describe(r);
  return r.num(1);
}

TEST(Waits, TimedWaitEndingRules) {
  struct Case {
    const char* body;
    const char* input;
    bool early;
  };
  const Case cases[] = {
      {"wait 5000", "at 1500 click", false},
      {"wait 5000", "at 1500 keydown ctrl\nat 1600 keyup ctrl", false},
      {"wait 5000", "at 1500 key enter", true},
      {"delay 5000", "at 1500 click", true},
      {"delay 5000", "at 1500 keydown ctrl", true},
      {"delay 5000", "at 1500 key enter", true},
      {"delay 5000", "at 1500 menu 40006", true},  // skip mode from the menu
  };
  for (const Case& c : cases) {
    int32_t t = elapsed(c.body, c.input);
    if (c.early) EXPECT_LT(t, 1700) << c.body << " / " << c.input;
    else EXPECT_GE(t, 5000) << c.body << " / " << c.input;
  }
  // The same rules hold for the inline waits of display text.
  EXPECT_GE(elapsed(A + "!w5000" + A + "/", "at 1500 click"), 5000);
  EXPECT_LT(elapsed(A + "!d5000" + A + "/", "at 1500 click"), 1700);
  EXPECT_LT(elapsed(A + "!w5000" + A + "/", "at 1500 key enter"), 1700);
}

TEST(Waits, AutoModeWaitsPerCharacterWithNegativeTime) {
  // 30 characters at -100 ms each: the click wait lasts 3000 ms.
  std::string line;
  for (int i = 0; i < 30; ++i) line += A;
  int32_t t = elapsed("automode_time -100\nlocate 0,0\n" + line + "@", "at 200 menu 40019");
  EXPECT_GE(t, 3000);
  EXPECT_LT(t, 3100);
  EXPECT_GE(elapsed("automode_time 700\n" + A + "@", "at 200 menu 40019"), 700);
  EXPECT_LT(elapsed("automode_time 700\n" + A + "@", "at 200 menu 40019"), 800);
}

TEST(Waits, ClickWaitEndsOnSkipKeyAndAutoclick) {
  EXPECT_LT(elapsed(A + "@", "at 1500 keydown ctrl"), 1600);
  // With autoclick on, the skip key has no effect; the autoclick time ends the wait.
  int32_t t = elapsed("autoclick 2000\n" + A + "@", "at 600 keydown ctrl");
  EXPECT_GE(t, 2000);
  EXPECT_LT(t, 2100);
}

TEST(Traps, FireOnceAndStopResume) {
  struct Case {
    const char* what;
    std::string body;
    const char* input;
    int32_t fired, after_resume;  // %1 = 1 when the trap routine ran, %2 = 1 when the script went on
  };
  const std::string tail = "\n_end\n*t\ngettimer %1\n_end";
  const Case cases[] = {
      {"left click fires after the wait", "trap *t\nwait 3000\nisskip %2" + tail, "at 1500 click", 1, 0},
      {"right click does not fire trap", "trap *t\nwait 3000\nisskip %2\ngettimer %2" + tail, "at 1500 rclick", 0, 1},
      {"lr_trap takes the right click", "lr_trap *t\nwait 3000\ngettimer %2" + tail, "at 1500 rclick", 1, 0},
      {"r_trap ignores the left click", "r_trap *t\nwait 3000\ngettimer %2" + tail, "at 1500 click", 0, 1},
      {"trap2 fires on skip mode", "trap2 *t\nwait 3000\ngettimer %2" + tail, "at 1500 menu 40006", 1, 0},
      {"trap off", "trap *t\ntrap off\nwait 3000\ngettimer %2" + tail, "at 1500 click", 0, 1},
      {"stopped trap fires at resume", "trap *t\ntrap stop\nwait 3000\ngettimer %2\ntrap resume\ngettimer %3" + tail,
       "at 1500 click", 1, 1},
      {"timer trap", "timertrap *t,1000\n*l\nwait 100\ngoto *l" + tail, "", 1, 0},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.input = c.input;
    o.exit_after_ms = 20000;
    auto r = run_script(game_body("resettimer\n" + c.body), o);
    ASSERT_TRUE(r.ok()) << c.what << ": " << describe(r);
    EXPECT_EQ(r.num(1) != 0, c.fired == 1) << c.what;
    EXPECT_EQ(r.num(2) != 0, c.after_resume == 1) << c.what;
    if (c.fired) {
      EXPECT_FALSE(r.engine->script.traps_armed) << c.what;  // a trap fires once
    }
  }
  // Stopped and resumed: the script ran on to the resume, then jumped without running %3.
  RunOptions o;
  o.input = "at 1500 click";
  auto r = run_script(game_body("trap *t\ntrap stop\nwait 3000\ngettimer %2\ntrap resume\ngettimer %3\n_end\n*t\n"
                                "gettimer %1"),
                      o);
  EXPECT_EQ(r.num(3), 0);
}

TEST(Traps, KeywordErrors) {
  auto r = run_script(game_body("trap bogus"));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->message, "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  r = run_script(game_body("timertrap xyz"));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->message, "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  r = run_script(game_body("setcursor 2,\"a.bmp\",0,0"));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->message, "カーソルは０（通常）と１（クリック消去用）です。");
}

TEST(Waits, ModeQueriesAndTimer) {
  RunOptions o;
  o.input = "at 600 menu 40006\nat 600 menu 40019";
  auto r = run_script(game_body("isskip %1\ngettimer %2\nlr_trap_value %3\nclickclear\nskipoff\nisskip %4"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(2), int32_t(r.engine->platform.now_ms()));  // no resettimer: the raw clock
  EXPECT_EQ(r.num(4), 0);
  EXPECT_EQ(r.engine->app.input.click_x, -1);
}

// `spwait` follows the sprite's own cell animation: it waits until the end cell, then one interval;
// a looping sprite's interval is back afterwards. Sprites that never reach an end cell are not waited for.
TEST(Waits, SpwaitWaitsForTheSpriteAnimation) {
  Surface pic;
  pic.create_blank(12, 4);
  struct Case {
    std::string sprite;  // the sprite's image specification, or "" for none
    bool waits;
  } cases[] = {
      {":c/2,100,1;a.bmp", true}, {":c/3,50,0;a.bmp", true}, {":c/3,50,2;a.bmp", true},
      {":c/1,100,0;a.bmp", false}, {":c/3,50,3;a.bmp", false}, {"", false},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.files["a.bmp"] = encode_bmp(pic);
    const std::string load = c.sprite.empty() ? "" : "lsp 1,\"" + c.sprite + "\",0,0\n";
    auto r = run_script(game_body(load + "resettimer\nspwait 1\ngettimer %1\nspwait 999\nspwait -1"), o);
    ASSERT_TRUE(r.ok()) << c.sprite << "\n" << describe(r);
    if (c.waits) {
      EXPECT_GE(r.num(1), 100) << c.sprite;
    } else {
      EXPECT_LT(r.num(1), 10) << c.sprite;
    }
    if (!c.sprite.empty()) {
      EXPECT_NE(r.engine->graphics.sprites[1].surface.cell_interval, 99999) << c.sprite;
    }
  }
}

// A backend whose own event queue gets a left click whenever the caption is set, as if the player
// clicked at that moment; the click reaches the engine's queue only when the backend is polled.
class ClickingBackend final : public TestPlatform {
 public:
  void set_caption(const std::string& c) override { click_waiting_ = c == "click"; }

 protected:
  void poll_backend() override {
    if (!click_waiting_) return;
    click_waiting_ = false;
    post_mouse(platform::MsgId::LButtonDown, 10, 10);
    post_mouse(platform::MsgId::LButtonUp, 10, 10);
  }

 private:
  bool click_waiting_ = false;
};

// A click made just before a skippable wait begins is removed with the other pending releases, also
// while it still sits in the backend's queue: it cannot end the wait.
TEST(Waits, ClickJustBeforeAWaitDoesNotEndIt) {
  for (const char* wait : {"delay 1000", "click"}) {
    RunOptions o;
    o.make_platform = [] { return std::make_unique<ClickingBackend>(); };
    o.exit_after_ms = 5000;
    auto r = run_script(game_body(std::string("resettimer\ncaption \"click\"\n") + wait + "\ngettimer %1\nmov %2,1"),
                        o);
    ASSERT_TRUE(r.ok()) << wait << "\n" << describe(r);
    if (std::string(wait) == "click") {
      EXPECT_EQ(r.num(2), 0) << "the click wait ended";
    } else {
      EXPECT_GE(r.num(1), 1000) << wait;
    }
  }
}

}  // namespace
}  // namespace kv::test
