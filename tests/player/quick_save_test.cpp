// Quick save and quick load (F5 / F9), the keys the game keeps for itself, and the screenshot key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "archive/file_resolver.h"
#include "player/quick_save.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
const std::string A = "\x82\xa0";

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }

// Page 1 (%1 = 1), page 2 (%1 = 2), page 3 (%1 = 3), then %9 = 1 and the end.
const std::string kPages = game_body("textspeed 0\nmov %1,1\n" + A + "\\\nmov %1,2\n" + A + "\\\nmov %1,3\n" + A +
                                     "\\\nmov %9,1\n");

TEST(QuickSave, F5SavesThePageAndF9BringsItBack) {
  RunOptions o;
  // F5 on page 2, on to page 3, F9 back to page 2, then to the end.
  o.input = at(1000, "click") + at(1500, "key f5") + at(1600, "click") + at(2000, "key f9") + at(2500, "click") +
            at(3000, "click");
  int32_t at_page3 = -1, after_load = -1;
  o.before_run = [&](Engine& e) {
    e.platform.set_poll_probe([&](uint32_t now) {
      if (now >= 1900 && now < 2000) at_page3 = e.vars.num[1];
      if (now >= 2400 && now < 2500) after_load = e.vars.num[1];
    });
  };
  auto r = run_script(kPages, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(at_page3, 3);
  EXPECT_EQ(after_load, 2);
  EXPECT_EQ(r.num(9), 1);
  EXPECT_TRUE(fs::exists(r.dir->path() + "/quicksave.dat"));
  for (int slot : {0, 1, 2, 999}) EXPECT_FALSE(fs::exists(r.dir->path() + "/save" + std::to_string(slot) + ".dat"));
}

TEST(QuickSave, F9WithoutAQuickSaveDoesNothing) {
  RunOptions o;
  o.input = at(1000, "key f9") + at(1100, "click") + at(1200, "click") + at(1300, "click");
  auto r = run_script(kPages, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(9), 1);
  EXPECT_TRUE(r.boxes().empty());
}

TEST(QuickSave, AButtonWaitWithGetfunctionKeepsTheFunctionKeys) {
  // The game asked for function keys: F5 is its -25, and nothing is saved.
  RunOptions o;
  o.input = at(1000, "key f5");
  auto r = run_script(game_body("btndef \"\"\ngetfunction\nbtnwait %1\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), -25);
  EXPECT_FALSE(fs::exists(r.dir->path() + "/quicksave.dat"));
}

TEST(QuickSave, F12WritesTheGamePictureToThePicturesFolder) {
  TempDir pics;
  ::setenv("XDG_PICTURES_DIR", pics.path().c_str(), 1);
  RunOptions o;
  o.input = at(1000, "key f12") + at(1100, "click");
  auto r = run_script("*define\ngame\n*start\nbg #ff0000,1\n" + A + "@\nend\n", o);
  ::unsetenv("XDG_PICTURES_DIR");
  ASSERT_TRUE(r.ok()) << describe(r);
  std::vector<fs::path> shots;
  for (const auto& f : fs::directory_iterator(pics.path())) shots.push_back(f.path());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].extension(), ".png");
  // Named after the game's folder and the time.
  EXPECT_EQ(shots[0].filename().string().rfind(fs::path(r.dir->path()).filename().string() + " ", 0), 0u)
      << shots[0];
}

}  // namespace
}  // namespace kv::test
