// The gamepad: its buttons drive a selection, a button wait and the save screen, both from the input
// file's pad events and from a virtual SDL game controller; the shoulders roll back and skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/sdl/sdl_gamepad.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using platform::PadButton;
const std::string A = "\x82\xa0";

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }

const std::string kSelection = game_body("select \"one\",*one,\"two\",*two\n*one\nmov %1,1\nend\n*two\nmov %1,2\n");
const std::string kButtonWait = game_body("btndef \"\"\ngetcursor\nbtnwait %1\n");
const std::string kSaveScreen = game_body("rmenu \"Save\",save\ntextspeed 0\n" + A + "@\n");

// Pad events of the input file: the d-pad moves, A decides, Start opens the right-click menu. In the
// save screen the pointer left over the menu's middle marks slot 4, so Down goes to slot 5.
TEST(Gamepad, PadEventsDriveASelectionAButtonWaitAndTheSaveScreen) {
  {
    RunOptions o;
    o.input = at(1000, "pad down") + at(1200, "pad down") + at(1400, "pad a");
    auto r = run_script(kSelection, o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(1), 2);
  }
  {
    RunOptions o;
    o.input = at(1000, "pad left");
    auto r = run_script(kButtonWait, o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(1), -43);
  }
  {
    RunOptions o;
    o.input = at(1000, "pad start") + at(1300, "pad down") + at(1500, "pad a") + at(1800, "pad down") +
              at(2000, "pad a") + at(2300, "pad right") + at(2500, "pad a") + at(3000, "pad a");
    auto r = run_script(kSaveScreen, o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_TRUE(fs::exists(r.dir->path() + "/save5.dat"));
  }
}

TEST(Gamepad, RightShoulderSkipsWhileHeldAndBackTurnsOnAutomaticMode) {
  const std::string pages = game_body("textspeed 0\n" + A + "\\\n" + A + "\\\n" + A + "\\\nmov %1,1\n");
  RunOptions o;
  o.input = at(1000, "paddown rightshoulder");
  o.exit_after_ms = 5000;
  auto r = run_script(pages, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  o.input = at(1000, "pad back");
  r = run_script(pages, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  EXPECT_TRUE(r.engine->app.input.auto_mode);
}

// A virtual controller of SDL, attached while the game runs (as when plugged in), pressed at given
// virtual times.
class VirtualPad {
 public:
  // Button presses (true) and releases (false) at virtual milliseconds.
  std::multimap<uint32_t, std::pair<PadButton, bool>> script;

  void attach(RunOptions& o) {
    o.before_run = [this](Engine& e) {
      e.platform.set_pad_source(platform::make_sdl_gamepad());
      e.platform.set_poll_probe([this](uint32_t now) {
        if (pad_ < 0 && now >= 700) pad_ = platform::attach_virtual_pad();
        while (!script.empty() && script.begin()->first <= now) {
          auto [b, down] = script.begin()->second;
          platform::set_virtual_pad_button(pad_, b, down);
          script.erase(script.begin());
        }
      });
    };
  }
  void press(uint32_t t, PadButton b) {
    script.insert({t, {b, true}});
    script.insert({t + 60, {b, false}});
  }
  ~VirtualPad() {
    if (pad_ >= 0) platform::detach_virtual_pad(pad_);
  }

 private:
  int pad_ = -1;
};

TEST(Gamepad, AVirtualControllerDrivesASelectionAButtonWaitAndTheSaveScreen) {
  {
    VirtualPad pad;
    RunOptions o;
    pad.attach(o);
    pad.press(1000, PadButton::Down);
    pad.press(1200, PadButton::Down);
    pad.press(1400, PadButton::A);
    auto r = run_script(kSelection, o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(1), 2);
  }
  {
    VirtualPad pad;
    RunOptions o;
    pad.attach(o);
    pad.press(1000, PadButton::Right);
    auto r = run_script(kButtonWait, o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(1), -41);
  }
  {
    VirtualPad pad;
    RunOptions o;
    pad.attach(o);
    int t = 1000;
    for (PadButton b : {PadButton::Start, PadButton::Down, PadButton::A, PadButton::Down, PadButton::A,
                        PadButton::Right, PadButton::A, PadButton::A}) {
      pad.press(uint32_t(t), b);
      t += 250;
    }
    auto r = run_script(kSaveScreen, o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_TRUE(fs::exists(r.dir->path() + "/save5.dat"));
  }
}

}  // namespace
}  // namespace kv::test
