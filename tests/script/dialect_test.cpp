// Forms that published scripts use and that the engine accepts: each case comes from a pattern that
// used to stop such a game.
#include <gtest/gtest.h>

#include <filesystem>

#include "persist/global_files.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// A fixed row of custom-selection buttons for a menu with fewer options: the buttons past the
// options are not made, the others work.
TEST(Dialect, CselbtnPastTheOptionsMakesNoButton) {
  RunOptions o;
  o.input = "at 1500 click 40 40\n";
  auto r = run_script(game_body("csel \"Yes\",*yes,\"No\",*no\n"
                                "*customsel\ncselbtn 0,1,20,30\ncselbtn 1,2,20,60\ncselbtn 2,3,20,90\n"
                                "mov %2,0\nselectbtnwait %0\nmov %1,%0\nend\n*yes\n*no"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->text.btn.table.size(), 2u);
  EXPECT_EQ(r.num(1), 1);  // the first option's button was clicked
}

// `ld` with a letter other than l, c and r shows only its effect, written with or without a picture.
TEST(Dialect, LdWithAnotherLetterOnlyShowsTheEffect) {
  for (const char* line : {"ld a,10,100", "ld a,1", "ld x,\"nothing.bmp\",1"}) {
    auto r = run_script(game_body(std::string(line) + "\nmov %0,1"));
    ASSERT_TRUE(r.ok()) << line << ": " << describe(r);
    EXPECT_EQ(r.num(0), 1) << line;
    for (const auto& p : r.engine->graphics.standing) EXPECT_TRUE(p.spec.empty()) << line;
  }
}

// Unattended runs start no programs unless --allow-shell is given; they say on stderr what they
// left out.
TEST(Dialect, HeadlessRunsStartProgramsOnlyWhenAllowed) {
  const std::string body = "winexec \"touch ran.txt\",1:shell \"http://example.org/\"\nfileexist %0,\"ran.txt\"";
  testing::internal::CaptureStderr();
  auto refused = run_script(game_body(body));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(refused.ok()) << describe(refused);
  EXPECT_EQ(refused.num(0), 0);
  EXPECT_NE(err.find("winexec touch ran.txt not started"), std::string::npos) << err;
  EXPECT_NE(err.find("shell http://example.org/ not started"), std::string::npos) << err;

  RunOptions o;
  o.before_run = [](Engine& e) { e.options.allow_shell = true; };
  auto allowed = run_script(game_body("winexec \"touch ran.txt\",1\nfileexist %0,\"ran.txt\""), o);
  ASSERT_TRUE(allowed.ok()) << describe(allowed);
  EXPECT_EQ(allowed.num(0), 1);
}

// Variables above 4095 work in memory and, being global, survive in the global file; the file's
// first 4096 variables keep their layout, and a game that uses none above them writes the same file
// as before.
TEST(Dialect, VariablesAbove4095AreGlobal) {
  const std::string script =
      "*define\nglobalon\ngame\n*start\nadd %9001,5\nmov $65535,\"last\"\nmov %4000,%9001\nend\n";
  const RunResult r1 = run_script(script);
  ASSERT_TRUE(r1.ok()) << describe(r1);
  EXPECT_EQ(r1.num(9001), 5);
  const std::string file = read_file(r1.dir->path() + "/gloval.sav");
  // 200 … 4095, then 4096 … 65535: a number and an empty or short string each.
  EXPECT_EQ(file.size(), size_t(4096 - 200) * 5 + size_t(65536 - 4096) * 5 + 4);
  EXPECT_EQ(file.substr(size_t(4000 - 200) * 5, 5), std::string("\x05\0\0\0\0", 5));
  const RunResult r2 = run_game(r1.dir->path());
  ASSERT_TRUE(r2.ok()) << describe(r2);
  EXPECT_EQ(r2.num(9001), 10);
  EXPECT_EQ(r2.str(65535), "last");

  auto plain = run_script("*define\nglobalon\ngame\n*start\nmov %300,1\nend\n");
  ASSERT_TRUE(plain.ok()) << describe(plain);
  EXPECT_EQ(read_file(plain.dir->path() + "/gloval.sav").size(), size_t(4096 - 200) * 5);
}

// Windows effect and layer libraries cannot load: a cross-fade of the same length stands in for the
// effect, and messages to the layer do nothing.
TEST(Dialect, WindowsEffectAndLayerLibrariesAreStoodInFor) {
  testing::internal::CaptureStderr();
  auto r = run_script(
      "*define\nsetlayer 3,10,\"winrain.dll\"\ngame\n*start\n"
      "bg #ff0000,1\nresettimer\nbg #0000ff,99,2000,\"trvswave.dll/\"\ngettimer %0\n"
      "layermessage 3,\"go\"\nmov %1,1\nend\n");
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_GE(r.num(0), 2000);
  EXPECT_LT(r.num(0), 2200);
  EXPECT_EQ(r.num(1), 1);
  const Surface& d = r.engine->graphics.display;
  EXPECT_EQ(d.pixels, r.engine->graphics.compose.pixels);
  EXPECT_EQ(d.row(10)[3 * 10], 0xFF);  // blue at last
  EXPECT_NE(err.find("trvswave.dll cannot be loaded; a cross-fade stands in for it"), std::string::npos) << err;
  EXPECT_NE(err.find("layermessage to layer 3 ignored"), std::string::npos) << err;
}

}  // namespace
}  // namespace kv::test
