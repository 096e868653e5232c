// Rollback through the pages read: back over a choice to choose again, with the scene, the sound and
// the variables of the page restored, globals kept, the route replayed, and no file written.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/resource_fixture.h"
#include "sound/sound_fixtures.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
const std::string A = "\x82\xa0";

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }

// Page 1 with a sprite and music, a choice; option A takes the sprite away, changes the music and
// sets %2 = 10; option B sets %2 = 20. %500 (global) counts the choices made.
const std::string kRoute =
    "*define\ngame\n*start\ntextspeed 0\nbg #336699,1\nlsp 5,\"pic.bmp\",100,50\nbgm \"a.wav\"\n" + A +
    "\\\nselect \"one\",*a,\"two\",*b\n"
    "*a\ninc %500\nmov %2,10\ncsp 5\nbgm \"b.wav\"\n" + A + "\\\n" + A + "@\nend\n"
    "*b\ninc %500\nmov %2,20\n" + A + "@\nend\n";

RunOptions route_options(const std::string& input) {
  RunOptions o;
  o.input = input;
  o.files = {{"pic.bmp", pattern_bmp(40, 30)}, {"a.wav", tone_file({})}, {"b.wav", tone_file({})}};
  return o;
}

// The music's name, whichever player plays it.
std::string music(const Engine& e) { return e.sound.stream_name + e.sound.wave_name + e.sound.midi_name; }

TEST(Rollback, BackOverAChoiceRestoresSceneSoundAndVariablesAndTheChoiceIsMadeAgain) {
  // 1000: page 1 ends; 1200/1300: "one" is chosen; 2000: back from the page after the choice to
  // the choice's page; 3000: "two" is chosen this time.
  RunOptions o = route_options(at(1000, "click") + at(1200, "key down") + at(1300, "key enter") +
                               at(2000, "key backspace") + at(2500, "key down") + at(2600, "key down") +
                               at(2700, "key enter") + at(3500, "click"));
  struct Seen {
    int32_t var2 = -1;
    bool sprite = false;
    std::string music;
  } after_choice, after_rollback;
  o.before_run = [&](Engine& e) {
    e.platform.set_poll_probe([&e, &after_choice, &after_rollback](uint32_t now) {
      Seen s{e.vars.num[2], e.graphics.sprites[5].spec == "pic.bmp", music(e)};
      if (now >= 1900 && now < 2000) after_choice = s;
      if (now >= 2400 && now < 2500) after_rollback = s;
    });
  };
  auto r = run_script(kRoute, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(after_choice.var2, 10);
  EXPECT_FALSE(after_choice.sprite);
  EXPECT_EQ(after_choice.music, "b.wav");
  EXPECT_EQ(after_rollback.var2, 0);
  EXPECT_TRUE(after_rollback.sprite);
  EXPECT_EQ(after_rollback.music, "a.wav");
  EXPECT_EQ(r.num(2), 20);    // the second choice counts
  EXPECT_EQ(r.num(500), 2);   // global: not rolled back
  for (const auto& f : fs::directory_iterator(r.dir->path()))
    EXPECT_EQ(f.path().filename().string().find("save"), std::string::npos) << f.path();
}

TEST(Rollback, ForwardAgainFollowsTheSameRouteUntilSomethingChanges) {
  // Back to the choice and forward again (Shift+Backspace) lands on the page after "one" again.
  RunOptions o = route_options(at(1000, "click") + at(1200, "key down") + at(1300, "key enter") +
                               at(2000, "key backspace") + at(2500, "keydown shift") +
                               at(2510, "key backspace") + at(2520, "keyup shift"));
  int32_t back = -1, forward = -1;
  o.before_run = [&](Engine& e) {
    e.platform.set_poll_probe([&](uint32_t now) {
      if (now >= 2400 && now < 2500) back = e.vars.num[2];
      if (now >= 2900 && now < 3000) forward = e.vars.num[2];
    });
  };
  o.exit_after_ms = 4000;
  auto r = run_script(kRoute, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(back, 0);
  EXPECT_EQ(forward, 10);
  EXPECT_EQ(r.num(500), 1);
}

TEST(Rollback, KeepsOnlyTheConfiguredNumberOfPages) {
  // Ten pages, room for three earlier ones: five steps back stop at the oldest kept page.
  std::string body = "textspeed 0\n";
  for (int i = 1; i <= 10; ++i) body += "mov %1," + std::to_string(i) + "\n" + A + "\\\n";
  std::string input;
  for (int i = 1; i <= 9; ++i) input += at(600 + 100 * i, "click");
  for (int i = 0; i < 5; ++i) input += at(2000 + 100 * i, "key backspace");
  RunOptions o;
  o.input = input;
  o.exit_after_ms = 3000;
  o.before_run = [](Engine& e) { e.player.settings.rollback_pages = 3; };
  auto r = run_script(game_body(body), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 7);
  EXPECT_EQ(r.engine->player.rollback.pages.size(), 4u);
}

// Backspace and the pad's left shoulder roll back inside the game's button waits too. The wait
// ends without a result: the command stores nothing into the loaded game (%500, a global that a
// load keeps, would show a stored result).
TEST(Rollback, WorksInsideButtonWaitsAndTheCommandStoresNothing) {
  const char* waits[] = {"btnwait %500", "btnwait2 %500", "textbtnwait %500"};
  const char* keys[] = {"key backspace", "pad leftshoulder"};
  for (const char* wait : waits)
    for (const char* key : keys) {
      SCOPED_TRACE(std::string(wait) + " / " + key);
      const std::string script = "*define\ngame\n*start\ntextspeed 0\nmov %2,1\n" + A + "\\\nmov %2,2\nmov %500,9\n" +
                                 A + "\nbtndef \"\"\n" + wait + "\nmov %2,3\nend\n";
      RunOptions o;
      o.input = at(1000, "click") + at(2000, key);
      o.exit_after_ms = 3000;
      int32_t in_wait = -1, after = -1;
      o.before_run = [&](Engine& e) {
        e.platform.set_poll_probe([&](uint32_t now) {
          if (now >= 1900 && now < 2000) in_wait = e.vars.num[2];
          if (now >= 2400 && now < 2500) after = e.vars.num[2];
        });
      };
      auto r = run_script(script, o);
      ASSERT_TRUE(r.ok()) << describe(r);
      EXPECT_EQ(in_wait, 2);  // the button wait's page
      EXPECT_EQ(after, 1);    // back on the page before it, waiting for a click
      EXPECT_EQ(r.num(500), 9);
    }
}

}  // namespace
}  // namespace kv::test
