// Saving at a text wait and loading: scene, text, variables and script position come back; the load
// routine, the error save, the save commands and refused files.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/file_resolver.h"
#include "archive/resource_fixture.h"
#include "persist/save_format.h"
#include "persist/save_game.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
const std::string A = "\x82\xa0";

// The scene of the test: a coloured background, a sprite, a page of text waiting for a click.
const std::string kScene =
    "*define\ndim ?1[3]\ngame\n*start\ntextspeed 0\n"
    "bg #336699,1\nlsp 5,\"pic.bmp\",100,50\nmov %10,7\nmov $11,\"hello\"\nmov ?1[2],33\n" +
    A + A + A + "@\n";

// The 200 ms autoclick answers the page's click wait; pic.bmp backs sprite 5.
RunOptions scene_options() {
  RunOptions o;
  o.autoclick_ms = 200;
  o.files = {{"pic.bmp", pattern_bmp(40, 30)}};
  return o;
}

bool same_pixels(const Surface& a, const Surface& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// A missing file reads as empty, so tests can compare files and test for absence alike.
std::string file_of(const RunResult& r, const std::string& name) {
  std::string bytes;
  std::optional<std::string> b = read_whole_file(r.dir->path() + "/" + name);
  return b ? *b : std::string();
}

TEST(SaveLoad, LoadBringsBackSceneTextVariablesAndPosition) {
  // The reference run stops at the page and is never changed, giving the display the load must
  // rebuild.
  const RunResult ref = run_script(kScene + "end\n", scene_options());
  ASSERT_TRUE(ref.ok()) << describe(ref);
  const std::string script = kScene +
                             "inc %501\nsavegame 1\ninc %500\nif %500 == 2 goto *after\n"
                             "mov %10,99\nmov $11,\"changed\"\nmov ?1[2],0\nbg #000000,1\ncsp -1\n"
                             "loadgame 1\nmov %10,-1\n*after\nend\n";
  // Pass one sets %501 and %500 to 1, alters the scene and loads. The load resumes after the page,
  // so pass two sets both to 2 and jumps to *after, and `mov %10,-1` never runs.
  const RunResult r = run_script(script, scene_options());
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(500), 2);  // global: not part of the saved game
  EXPECT_EQ(r.num(501), 2);  // the statements after the save point ran again
  EXPECT_EQ(r.num(10), 7);
  EXPECT_EQ(r.str(11), "hello");
  EXPECT_EQ(r.engine->vars.arrays[0].data[2], 33);
  EXPECT_EQ(r.engine->graphics.sprites[5].spec, "pic.bmp");
  EXPECT_EQ(r.engine->graphics.sprites[5].x, 100);
  // Pixel equality with the reference covers the drawn background and sprite, not just the stored
  // fields.
  EXPECT_TRUE(same_pixels(r.engine->graphics.display, ref.engine->graphics.display));
}

TEST(SaveLoad, SaveTwiceAtOnePageGivesTheSameFileAndALaterPageDiffers) {
  const std::string script = game_body("textspeed 0\nmov %1,5\n" + A + "@\nsavegame 1\nmov %1,6\nsavegame 2\n" +
                                       "\\\nmov %1,7\n" + A + "@\nsavegame 3\n");
  RunOptions o;
  o.autoclick_ms = 100;
  const RunResult r = run_script(script, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // A save records the state taken at the last text wait. The `mov %1,6` between the two saves
  // therefore leaves the files equal, and save1 holds 5.
  EXPECT_EQ(file_of(r, "save1.dat"), file_of(r, "save2.dat"));
  EXPECT_NE(file_of(r, "save1.dat"), file_of(r, "save3.dat"));
  const SaveData d1 = decode_save(file_of(r, "save1.dat"), 200, {});
  const SaveData d3 = decode_save(file_of(r, "save3.dat"), 200, {});
  EXPECT_EQ(d1.num[1], 5);
  EXPECT_EQ(d3.num[1], 7);
  // The later page adds one page to the stored text.
  EXPECT_EQ(d3.pages.size(), d1.pages.size() + 1);
}

TEST(SaveLoad, ALoadThatFindsNoFileLeavesTheNextSaveAsItWas) {
  const std::string script =
      game_body("textspeed 0\nmov %1,5\n" + A + "@\nsavegame 1\nloadgame 7\nsavegame 2\n");
  RunOptions o;
  o.autoclick_ms = 100;
  const RunResult r = run_script(script, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_FALSE(file_of(r, "save1.dat").empty());
  // The failed load of slot 7 must not disturb the recorded save point.
  EXPECT_EQ(file_of(r, "save1.dat"), file_of(r, "save2.dat"));
}

TEST(SaveLoad, SaveoffKeepsTheEarlierSavePoint) {
  // With saving off, a save returns to the page where `saveoff` was given.
  for (bool off : {false, true}) {
    const std::string script =
        game_body("textspeed 0\nmov %1,1\n" + A + "\\\n" + (off ? "saveoff\n" : "") + "mov %1,2\n" + A +
                  "\\\nmov %1,3\n" + A + "@\nsavegame 1\nsaveon\n");
    RunOptions o;
    o.autoclick_ms = 100;
    const RunResult r = run_script(script, o);
    ASSERT_TRUE(r.ok()) << describe(r);
    // With saving off, the save point stays at the page before `saveoff`, where %1 was 1;
    // otherwise it is the last page, with 3.
    EXPECT_EQ(decode_save(file_of(r, "save1.dat"), 200, {}).num[1], off ? 1 : 3);
  }
}

TEST(SaveLoad, LoadgosubRunsAfterEveryLoad) {
  const std::string script = "*define\ngame\n*start\nloadgosub *lg\ntextspeed 0\n" + A +
                             "@\nsavegame 4\ninc %500\nif %500 == 2 goto *after\nloadgame 4\n"
                             "*after\nend\n*lg\nadd %502,1\nmov %503,%500\nreturn\n";
  RunOptions o;
  o.autoclick_ms = 100;
  const RunResult r = run_script(script, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // %502 is 1 because the routine runs at loads, not at the start. %503 is 1 because it ran before
  // pass two's `inc %500`.
  EXPECT_EQ(r.num(502), 1);
  EXPECT_EQ(r.num(503), 1);  // the routine ran at the load, before the page was shown again
  EXPECT_EQ(r.num(500), 2);
}

TEST(SaveLoad, ErrorsaveWritesSlot999BeforeTheReport) {
  for (bool on : {false, true}) {
    const std::string script =
        game_body(std::string(on ? "errorsave\n" : "") + "textspeed 0\nmov %1,9\n" + A + "@\ngoto *missing\n");
    RunOptions o;
    o.autoclick_ms = 100;
    const RunResult r = run_script(script, o);
    // The jump to a missing label ends the run with an error. Only with errorsave does slot 999
    // hold the page's state.
    ASSERT_TRUE(r.error) << on;
    const std::string bytes = file_of(r, "save999.dat");
    EXPECT_EQ(!bytes.empty(), on);
    if (on) {
      const SaveData d = decode_save(bytes, 200, {});
      EXPECT_TRUE(d.has_position);
      EXPECT_EQ(d.num[1], 9);
    }
  }
}

TEST(SaveLoad, SaveCommandsReportThroughVariables) {
  const std::string script = game_body(
      "savefileexist %1,3\nsavegame2 3,\"chapter two\"\nsavefileexist %2,3\ngetsavestr $3,3\ngetret %4\n"
      "savegame 3\ngetsavestr $5,3\ngetret %6\nsavetime 3,%7,%8,%9,%10\nsavetime2 3,%11,%12,%13,%14,%15\n"
      "mov %16,-1\nsavetime 8,%16,%17,%18,%19\n");
  const RunResult r = run_script(script);
  ASSERT_TRUE(r.ok()) << describe(r);
  // With no file yet, savefileexist gives 0. savegame2 writes the slot with its user string, which
  // comes back with getret 0. A plain savegame 3 leaves no user string, giving empty text and
  // getret 1.
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.num(2), 1);
  EXPECT_EQ(r.str(3), "chapter two");
  EXPECT_EQ(r.num(4), 0);
  EXPECT_EQ(r.str(5), "");
  EXPECT_EQ(r.num(6), 1);
  EXPECT_GE(r.num(7), 1);
  EXPECT_LE(r.num(7), 12);
  // savetime2 gives the year first, counted from 1900, so any year from 2000 is at least 100. Its
  // second value is the month savetime gave.
  EXPECT_GE(r.num(11), 100);  // years since 1900
  EXPECT_EQ(r.num(12), r.num(7));
  // Slot 8 was never written, so savetime overwrites the -1 with a month of 0.
  EXPECT_EQ(r.num(16), 0);  // no such slot: the month says so
}

TEST(SaveLoad, ArgumentErrors) {
  struct Case {
    const char* body;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {"savefileexist $1,1", "エラー", "savefileexistの第一引数は数字変数です。"},
      {"savetime 1,%1,%2,$3,%4", "構文エラー", "savedateの第四引数は数字変数です。"},
      {"savetime2 1,%1,%2,%3,%4,5", "構文エラー", "savedate2の第六引数は数字変数です。"},
      {"getsavestr %1,1", "構文エラー", "getsavestrの第一引数は文字列変数です。"},
  };
  for (const Case& c : cases) {
    const RunResult r = run_script(game_body(c.body));
    ASSERT_TRUE(r.error) << c.body;
    EXPECT_EQ(r.error->title, c.title) << c.body;
    EXPECT_EQ(r.error->message, c.message) << c.body;
  }
}

TEST(SaveLoad, DamagedOrForeignFilesAreRefusedAndTheGameGoesOn) {
  // A good save of a longer script, then the damaged variants.
  const std::string longer = game_body("textspeed 0\n" + std::string(500, '\n') + A + "@\nsavegame 1\n");
  RunOptions o;
  o.autoclick_ms = 100;
  const RunResult good = run_script(longer, o);
  ASSERT_TRUE(good.ok()) << describe(good);
  const std::string bytes = file_of(good, "save1.dat");
  ASSERT_FALSE(bytes.empty());
  const std::string cases[] = {
      "not a saved game at all",
      bytes.substr(0, bytes.size() / 2),
      bytes,  // its position lies beyond the end of the shorter script below
      std::string("\x07\0\0\0", 4) + bytes.substr(4),
  };
  // Slot info checks only the file itself: the whole file reads as complete even though loading it
  // fails on its position.
  const bool complete[] = {false, false, true, false};
  for (size_t k = 0; k < std::size(cases); ++k) {
    const std::string& file = cases[k];
    RunOptions lo;
    lo.files = {{"save1.dat", file}};
    const RunResult r = run_script(game_body("mov %1,5\nloadgame 1\nmov %2,6\n"), lo);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(1), 5);
    EXPECT_EQ(r.num(2), 6);
    ASSERT_EQ(r.boxes().size(), 1u);
    // Each refusal shows one message box, and the script goes on to `mov %2,6`.
    EXPECT_NE(r.boxes()[0].find("存档数据已损坏。"), std::string::npos) << r.boxes()[0];
    const SaveSlotInfo info = read_save_slot_info(*r.engine, 1);
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.readable, complete[k]) << k;
  }
  const SaveSlotInfo good_info = read_save_slot_info(*good.engine, 1);
  EXPECT_TRUE(good_info.readable);
  EXPECT_GE(good_info.year, 2000);
  EXPECT_FALSE(read_save_slot_info(*good.engine, 2).exists);
  // A missing slot: nothing happens, no message.
  const RunResult none = run_script(game_body("loadgame 7\nmov %2,6\n"));
  EXPECT_EQ(none.num(2), 6);
  // A slot with no file loads nothing and shows no message.
  EXPECT_TRUE(none.boxes().empty());
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST(SaveLoad, ScreenCopyBackgroundTravelsInItsOwnFile) {
  const std::string script = game_body("bg #ff0000,1\nbgcopy\nsavegame 1\ninc %500\nif %500 == 2 goto *after\n"
                                       "bg #000000,1\nloadgame 1\n*after\nsavegame 2\n");
  // Pass one saves the red screen copy, blackens the background and loads. Pass two jumps to
  // *after and saves slot 2.
  const RunResult r = run_script(script);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(500), 2);
  EXPECT_TRUE(fs::exists(r.dir->path() + "/save1.ss"));
  EXPECT_EQ(r.engine->graphics.background_name, "*bgcpy");
  // The load restored the copied red background from save1.ss, not the black one drawn after the
  // save.
  EXPECT_EQ(bgr_at(r.engine->graphics.background, 10, 10), 0x0000FFu);
  // A save whose background is no screen copy removes the slot's old copy.
  TempDir::write_at(r.dir->path() + "/0.txt", game_body("bg #00ff00,1\nsavegame 1\n"));
  const RunResult r3 = run_game(r.dir->path());
  ASSERT_TRUE(r3.ok()) << describe(r3);
  // Rerunning with a plain background saved into slot 1 deletes the slot's old copy.
  EXPECT_FALSE(fs::exists(r.dir->path() + "/save1.ss"));
}

}  // namespace
}  // namespace kv::test
