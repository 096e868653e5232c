// Global variables, read history and the logs across restarts; crash-safe writes of every file.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/file_resolver.h"
#include "archive/resource_fixture.h"
#include "persist/atomic_file.h"
#include "persist/global_files.h"
#include "persist/save_game.h"
#include "persist/save_paths.h"
#include "support/harness.h"
#include "support/scoped_env.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
const std::string A = "\x82\xa0";

RunResult run_again(const RunResult& first, const RunOptions& o = {}) { return run_game(first.dir->path(), o); }

TEST(GlobalFiles, GlobalsSurviveDefineresetAndARestart) {
  const std::string script =
      "*define\nglobalon\ngame\n*start\ninc %300\nmov $300,\"g\"+$300\nif %300 == 1 definereset\nend\n";
  const RunResult r1 = run_script(script);
  ASSERT_TRUE(r1.ok()) << describe(r1);
  EXPECT_EQ(r1.num(300), 2);
  EXPECT_EQ(r1.str(300), "gg");
  const RunResult r2 = run_again(r1);
  EXPECT_EQ(r2.num(300), 3);
  EXPECT_EQ(r2.str(300), "ggg");
}

TEST(GlobalFiles, WithoutGlobalonNothingIsWrittenButTheFileIsRead) {
  const RunResult r1 = run_script(game_body("mov %300,4"));
  ASSERT_TRUE(r1.ok()) << describe(r1);
  EXPECT_FALSE(fs::exists(r1.dir->path() + "/gloval.sav"));
  // A file from an earlier run: variable 200 onward, number then string.
  std::string file("\x09\0\0\0abc\0\x0A\0\0\0", 12);
  RunOptions o;
  o.files = {{"gloval.sav", file}};
  const RunResult r2 = run_script(game_body("mov %1,%200"), o);
  EXPECT_EQ(r2.num(200), 9);
  EXPECT_EQ(r2.str(200), "abc");
  EXPECT_EQ(r2.num(201), 10);
  EXPECT_EQ(r2.str(201), "");  // the file ended
  EXPECT_EQ(r2.num(202), 0);
}

TEST(GlobalFiles, ReadSkipPassesOnlyTextReadInAnEarlierRun) {
  // The second page is only reached when the file "more" exists.
  const std::string script = "*define\nkidokuskip\ngame\n*start\ntextspeed 0\nresettimer\n" + A + "@\n" + A +
                             "@\ngettimer %5\nfileexist %1,\"more\"\nif %1 == 0 end\n" + A + "\\\n" + A +
                             "@\ngettimer %6\nend\n";
  RunOptions first;
  first.autoclick_ms = 50;
  const RunResult r1 = run_script(script, first);
  ASSERT_TRUE(r1.ok()) << describe(r1);
  EXPECT_TRUE(fs::exists(r1.dir->path() + "/kidoku.dat"));
  TempDir::write_at(r1.dir->path() + "/more", "");
  RunOptions skip;
  skip.input = "at 1000 menu 40006\nat 5000 click\nat 6000 click\nat 7000 click\n";
  const RunResult r2 = run_again(r1, skip);
  ASSERT_TRUE(r2.ok()) << describe(r2);
  EXPECT_LT(r2.num(5), 1500);   // the pages read before were skipped
  EXPECT_GE(r2.num(6), 4000);   // skipping stopped at the first unread page
  // Without the history of the first run nothing is skipped.
  RunOptions fresh = skip;
  fresh.files = {{"more", ""}};
  const RunResult r3 = run_script(script, fresh);
  EXPECT_GE(r3.num(5), 4000);
}

// `definereset` rereads the read history: what was read in the pass before is written first. (A
// player who skipped through a game and went back to the title used to keep nothing of it read.)
TEST(GlobalFiles, ReadHistorySurvivesDefinereset) {
  const std::string script = "*define\nglobalon\nkidokuskip\ngame\n*start\ninc %300\nif %300 == 2 end\n" + A +
                             "\\\ndefinereset\n";
  RunOptions o;
  o.autoclick_ms = 50;
  const RunResult r = run_script(script, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(300), 2);
  const std::string flags = read_file(r.dir->path() + "/kidoku.dat");
  EXPECT_NE(flags.find_first_not_of('\0'), std::string::npos) << "the page read before definereset was forgotten";
}

TEST(GlobalFiles, LogsFollowTheirSwitches) {
  struct Case {
    const char* define;
    const char* check;
    int first_before, first_after, second_before;
  };
  const Case cases[] = {
      {"", "fchk \"pic.bmp\"", 0, 0, 0},
      {"filelog\n", "fchk \"pic.bmp\"", 0, 1, 1},
      {"", "lchk *mark", 0, 1, 0},
      {"labellog\n", "lchk *mark", 0, 1, 1},
  };
  for (const Case& c : cases) {
    const std::string script = std::string("*define\n") + c.define + "game\n*start\nif " + c.check +
                               " mov %1,1\nlsp 1,\"pic.bmp\",0,0\ngoto *mark\n*mark\nif " + c.check +
                               " mov %2,1\nend\n";
    RunOptions o;
    o.files = {{"pic.bmp", pattern_bmp(4, 4)}};
    const RunResult r1 = run_script(script, o);
    ASSERT_TRUE(r1.ok()) << describe(r1);
    EXPECT_EQ(r1.num(1), c.first_before) << c.define << c.check;
    EXPECT_EQ(r1.num(2), c.first_after) << c.define << c.check;
    const RunResult r2 = run_again(r1);
    EXPECT_EQ(r2.num(1), c.second_before) << c.define << c.check;
  }
}

TEST(GlobalFiles, EnvironmentKeepsTheSaveFolderAndSettings) {
  const RunResult r1 = run_script("*define\nsavedir \"my saves\\\"\nglobalon\nautomode_time 0\ngame\n*start\nmov %300,8\nsavegame 1\nend\n");
  ASSERT_TRUE(r1.ok()) << describe(r1);
  EXPECT_TRUE(fs::exists(r1.dir->path() + "/my saves/save1.dat"));
  EXPECT_TRUE(fs::exists(r1.dir->path() + "/my saves/gloval.sav"));
  EXPECT_TRUE(fs::exists(r1.dir->path() + "/envdata"));
  // The next run finds the globals in that folder from its first pass, without naming it.
  const std::string bytes = *read_whole_file(r1.dir->path() + "/envdata");
  EXPECT_EQ(decode_env(bytes).auto_time, 99999);
  TempDir::write_at(r1.dir->path() + "/0.txt", "*define\ngame\n*start\nend\n");
  const RunResult r2 = run_again(r1);
  EXPECT_EQ(r2.num(300), 8);
  EXPECT_EQ(r2.engine->text.auto_time, 0);
}

TEST(GlobalFiles, SaveDirOptionAndPlayerFolder) {
  TempDir saves;
  RunOptions o;
  o.before_run = [&](Engine& e) { e.app.save_dir = saves.path(); };
  const RunResult r = run_script(game_body("savegame 2"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_TRUE(fs::exists(saves.path() + "/save2.dat"));
  EXPECT_FALSE(fs::exists(r.dir->path() + "/save2.dat"));
  // A game folder that cannot be written: a folder of the player's own, named after the game.
  const std::string d = data_home_folder("/opt/games/Some Game/");
  EXPECT_NE(d.find("/kalvoret/Some Game-"), std::string::npos) << d;
  EXPECT_EQ(d, data_home_folder("/opt/games/Some Game"));
  EXPECT_NE(d, data_home_folder("/other/Some Game"));
}

TEST(GlobalFiles, AFolderOfThePlayersOwnThatHoldsSavesKeepsBeingUsed) {
  TempDir home;
  std::optional<ScopedEnv> data_home(std::in_place, "XDG_DATA_HOME", home.path());
  TempDir game;
  game.write("0.txt", game_body("mov %1,%200\nsavegame 3\n"));
  // The player's folder already holds the globals an earlier run wrote while the game folder could
  // not be written.
  const std::string own = data_home_folder(game.path() + "/");
  TempDir::write_at(own + "gloval.sav", std::string("\x05\0\0\0\0", 5));
  const RunResult r = run_game(game.path());
  data_home.reset();
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 5);
  EXPECT_TRUE(fs::exists(own + "save3.dat"));
  EXPECT_FALSE(fs::exists(game.path() + "/save3.dat"));
  EXPECT_TRUE(fs::exists(own + "envdata"));
}

// Every file the engine writes, interrupted at every step of the writer, is either the old file
// whole or the new one whole.
TEST(GlobalFiles, InterruptedWritesLeaveTheOldFileWhole) {
  RunOptions o;
  o.autoclick_ms = 100;
  RunResult r = run_script("*define\nglobalon\nfilelog\nlabellog\nkidokuskip\ngame\n*start\ntextspeed 0\n" + A +
                               "@\nend\n",
                           o);
  ASSERT_TRUE(r.ok()) << describe(r);
  Engine& e = *r.engine;
  const std::string dir = r.dir->path() + "/";
  const char* const files[] = {"save1.dat", "gloval.sav", "envdata", "kidoku.dat", "Kalvflog.dat", "Kalvllog.dat"};
  int version = 0;
  auto write_all = [&] {
    ++version;
    e.vars.num[1] = version;
    e.vars.num[300] = version;
    e.script.read_flags[0] = uint8_t(version);
    e.script.file_log.add("file" + std::to_string(version));
    e.script.label_log.add("label" + std::to_string(version));
    e.text.selected_face = "face" + std::to_string(version);
    take_save_point(e);
    save_game(e, 1);
    save_global_files(e);
  };
  auto snapshot = [&] {
    std::vector<std::string> out;
    for (const char* f : files) out.push_back(read_whole_file(dir + f).value_or("<missing>"));
    return out;
  };
  write_all();
  for (int step = 0; step < int(WriteStep::kCount); ++step) {
    const std::vector<std::string> before = snapshot();
    e.persist.saves.write_fault.stop_at = step;
    write_all();
    e.persist.saves.write_fault.stop_at = -1;
    const std::vector<std::string> after = snapshot();
    // Until the rename the old file stands; once renamed, the new one.
    const bool renamed = step > int(WriteStep::kRename);
    for (size_t k = 0; k < std::size(files); ++k) {
      if (renamed) EXPECT_NE(after[k], before[k]) << files[k] << " step " << step;
      else EXPECT_EQ(after[k], before[k]) << files[k] << " step " << step;
    }
    ASSERT_TRUE(load_game(e, 1)) << "step " << step;
    EXPECT_EQ(e.vars.num[1], renamed ? version : version - 1) << "step " << step;
    write_all();  // the next step starts from a clean write
  }
}

}  // namespace
}  // namespace kv::test
