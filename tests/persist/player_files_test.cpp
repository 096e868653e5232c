// What the player set up around the save and global files is kept: protected files stay as they are,
// links are written through, a script-given folder stays inside the save location, a damaged
// settings file is not used, and temporaries of killed writes are cleared at the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive/file_resolver.h"
#include "persist/atomic_file.h"
#include "persist/global_files.h"
#include "persist/save_paths.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Every entry below `dir`, as paths relative to it.
std::vector<std::string> tree(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    out.push_back(fs::relative(entry.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

// The permission bits are what protects a file here, for every user: the tests may well run as the
// superuser, whom the system lets write anything.
TEST(PlayerFiles, ProtectedFilesAreLeftAloneAndTheSaveReportsFailure) {
  const std::string old_save = "old save bytes";
  const std::string old_globals = "old globals";
  RunOptions o;
  o.files = {{"save1.dat", old_save}, {"gloval.sav", old_globals}, {"save2.dat", "x"}};
  o.before_run = [](Engine& e) {
    ::chmod((e.app.program_dir + "save1.dat").c_str(), 0444);
    ::chmod((e.app.program_dir + "gloval.sav").c_str(), 0444);
    ::chmod((e.app.program_dir + "save2.dat").c_str(), 0600);
  };
  const RunResult r = run_script("*define\nglobalon\ngame\n*start\nmov %0,7\nsavegame 1\ngetret %0\n"
                                 "mov %1,7\nsavegame 2\ngetret %1\nmov %300,5\nend\n",
                                 o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const std::string dir = r.dir->path() + "/";
  EXPECT_EQ(r.num(0), 1);
  EXPECT_EQ(read_whole_file(dir + "save1.dat").value_or(""), old_save);
  EXPECT_EQ(mode_of(dir + "save1.dat"), 0444u);
  EXPECT_EQ(read_whole_file(dir + "gloval.sav").value_or(""), old_globals);
  // A file the player may write is replaced and keeps its permissions.
  EXPECT_EQ(r.num(1), 0);
  EXPECT_NE(read_whole_file(dir + "save2.dat").value_or("x"), "x");
  EXPECT_EQ(mode_of(dir + "save2.dat"), 0600u);
}

TEST(PlayerFiles, LinkedFilesAreWrittenThroughToTheirTargets) {
  TempDir synced;
  RunOptions o;
  o.files = {{"other/placeholder", ""}};
  o.before_run = [&](Engine& e) {
    const std::string dir = e.app.program_dir;
    TempDir::write_at(synced.path() + "/save1.dat", "stale synced copy");
    // An absolute link, a relative one through a second link, and one whose target does not exist yet.
    fs::create_symlink(synced.path() + "/save1.dat", dir + "save1.dat");
    fs::create_symlink(synced.path() + "/g.sav", dir + "other/g-link");
    fs::create_symlink("other/g-link", dir + "gloval.sav");
  };
  const RunResult r = run_script("*define\nglobalon\ngame\n*start\nmov %300,9\nsavegame 1\ngetret %0\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const std::string dir = r.dir->path() + "/";
  EXPECT_EQ(r.num(0), 0);
  EXPECT_TRUE(fs::is_symlink(dir + "save1.dat"));
  EXPECT_TRUE(fs::is_symlink(dir + "gloval.sav"));
  EXPECT_TRUE(fs::is_symlink(dir + "other/g-link"));
  const std::string save = read_whole_file(synced.path() + "/save1.dat").value_or("");
  EXPECT_NE(save, "stale synced copy");
  EXPECT_GT(save.size(), 1000u);
  const RunResult again = run_game(r.dir->path());
  EXPECT_EQ(again.num(300), 9);
  // No temporary file is left on either side.
  EXPECT_EQ(tree(synced.path()), (std::vector<std::string>{"g.sav", "save1.dat"}));
}

TEST(PlayerFiles, AScriptGivenSaveFolderStaysInsideTheSaveLocation) {
  struct Case {
    std::string savedir;  // as the script writes it (Shift_JIS bytes)
    std::string folder;   // where save1.dat goes, relative to the save location
  } cases[] = {
      {"..\\escaped", "escaped"},
      {"a\\..\\..\\..\\b\\.\\c", "b/c"},
      {"C:\\saves\\", "saves"},
      {"/tmp/abs", "tmp/abs"},
      {"..", ""},
      // 0x95 0x5C is one character whose second byte is a backslash: ".." after it is no component.
      {"\x95\x5c..", "\x95\x5c.."},
  };
  for (const Case& c : cases) {
    TempDir outer;
    const std::string base = outer.path() + "/base";
    fs::create_directories(base);
    RunOptions o;
    o.before_run = [&](Engine& e) { e.app.save_dir = base; };
    const RunResult r = run_script("*define\nsavedir \"" + c.savedir + "\"\ngame\n*start\nsavegame 1\nend\n", o);
    ASSERT_TRUE(r.ok()) << c.savedir << describe(r);
    const std::string want = c.folder.empty() ? "save1.dat" : c.folder + "/save1.dat";
    EXPECT_TRUE(fs::exists(base + "/" + want)) << c.savedir;
    // Nothing beside the save location.
    EXPECT_EQ(tree(outer.path()).front(), "base") << c.savedir;
    EXPECT_EQ(tree(outer.path()).size(), tree(base).size() + 1) << c.savedir;
  }
}

// A settings file whose fields hold values the engine never writes is refused whole: its save
// folder is not used either.
TEST(PlayerFiles, ADamagedSettingsFileIsRefusedWhole) {
  std::string noise;
  uint32_t v = 12345;
  for (int k = 0; k < 300; ++k) {
    v = v * 1103515245u + 12345u;
    noise += char(v >> 16);
  }
  EnvData half_good;
  half_good.save_dir = "from env";
  half_good.text_speed = 7;
  EnvData good;
  good.save_dir = "from env";
  struct Case {
    std::string name;
    std::string bytes;
    bool used;
  } cases[] = {
      {"noise", noise, false},
      {"one bad field", encode_env(half_good), false},
      {"control byte in the folder", encode_env([] {
         EnvData d;
         d.save_dir = "a\x01";
         return d;
       }()),
       false},
      {"sound", encode_env(good), true},
      {"short", encode_env(good).substr(0, 12), true},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.files = {{"envdata", c.bytes}};
    testing::internal::CaptureStderr();
    const RunResult r = run_script(game_body("savegame 1"), o);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.ok()) << c.name << describe(r);
    const std::string dir = r.dir->path() + "/";
    const bool noted = err.find("envdata is damaged") != std::string::npos;
    EXPECT_EQ(noted, !c.used) << c.name << ": " << err;
    const bool in_env_folder = fs::exists(dir + "from env/save1.dat");
    const bool short_file = c.name == "short";  // cut before the folder field
    EXPECT_EQ(in_env_folder, c.used && !short_file) << c.name;
    if (!c.used) {
      EXPECT_TRUE(fs::exists(dir + "save1.dat")) << c.name;
      // No folder of any name was made.
      for (const std::string& f : tree(r.dir->path())) EXPECT_FALSE(fs::is_directory(dir + f)) << c.name << ": " << f;
    }
  }
}

TEST(PlayerFiles, TemporariesOfKilledWritesAreClearedAtStart) {
  TempDir game;
  const std::string dir = game.path() + "/";
  fs::create_directories(dir + "keep");
  // A write killed before its rename, as a crash leaves it.
  WriteFault killed;
  killed.stop_at = int(WriteStep::kRename);
  ASSERT_FALSE(write_file_atomic(dir + "save3.dat", "new bytes", &killed));
  ASSERT_EQ(tree(game.path()).size(), 2u);
  const std::vector<std::string> own = {"save1.dat.tmp", "gloval.sav.tmp-ab12cd", "envdata.tmp", "keep/save4.ss.tmp-zzzzzz"};
  const std::vector<std::string> foreign = {"notes.txt.tmp", "save1.dat.tmp-toolongsuffix", "mysave.tmp",
                                            "savex.dat.tmp", "save1.dat.tmp.bak"};
  for (const auto& f : own) game.write(f, "left by a crash");
  for (const auto& f : foreign) game.write(f, "the player's");
  game.write("0.txt", "*define\nsavedir \"keep\"\ngame\n*start\nend\n");
  const RunResult r = run_game(game.path());
  ASSERT_TRUE(r.ok()) << describe(r);
  std::vector<std::string> want = {"0.txt", "envdata", "keep"};
  for (const auto& f : foreign) want.push_back(f);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(tree(game.path()), want);
}

}  // namespace
}  // namespace kv::test
