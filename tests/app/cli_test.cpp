// End-to-end runs of the kalvoret binary: exit statuses, the error report on stderr, screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/harness.h"

namespace kv::test {
namespace {

struct Run {
  int status;
  std::string err;
};

// Runs the binary with `args` (and environment settings `env`, "NAME=value ...", when given).
Run run_binary(const std::string& args, const std::string& env = "") {
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(KV_BINARY) + " " + args + " 2>&1 1>/dev/null";
  CommandRun run = run_command(cmd);
  return Run{run.status, std::move(run.out)};
}

bool png_size(const std::string& path, int* w, int* h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    *w = int(png_get_image_width(png, info));
    *h = int(png_get_image_height(png, info));
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ok;
}

TEST(Cli, DemoRunsHeadlessAndExitsZero) {
  // The player's files of the run go to a folder of the test, not into the source tree.
  TempDir saves;
  auto r = run_binary("--headless --exit-after 2000 --save-dir " + saves.path() + " " + KV_SOURCE_DIR + "/demo");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Cli, ScriptErrorPrintsTheReportAndExitsOne) {
  TempDir d;
  d.write("0.txt", "*define\n; settings\nnot_a_command\ngame\n*start\nend\n");
  auto r = run_binary("--headless " + d.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("kalvoret: [構文エラー] 不正な命令\"not_a_command\"です。\n\n0.txt line:3\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("*define\n|; settings\n>not_a_command"), std::string::npos) << r.err;
}

TEST(Cli, Mode800GivesAn800By600Shot) {
  TempDir d;
  d.write("0.txt", ";mode800\n*define\ngame\n*start\n*l\nwait 50\ngoto *l\n");
  std::string shot = d.path() + "/shot.png";
  d.write("input.txt", "at 700 shot " + shot + "\n");
  auto r = run_binary("--headless --exit-after 1000 --input " + d.path() + "/input.txt " + d.path());
  EXPECT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(shot, &w, &h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST(Cli, RelativeNamesMeanTheFolderTheProgramStartedIn) {
  // The engine works in the game folder; what the command line and the input file name relatively
  // must still land beside the user, and nothing may be written into the game.
  TempDir d;
  d.write("game/0.txt", "*define\ngame\n*start\nwait 300\nend\n");
  d.write("launch/in.txt", "at 100 shot shot.png\n");
  const std::string go = "cd " + d.path() + "/launch && " + KV_BINARY + " ";
  for (const char* args : {"--headless --input in.txt --save-dir saves --audio-out out.wav ../game",
                                  "--autoplay --coverage cov.txt --save-dir saves ../game"})
    EXPECT_EQ(run_command(go + args + " 2>&1").status, 0) << args;
  for (const char* name : {"shot.png", "out.wav", "cov.txt", "saves/envdata"})
    EXPECT_TRUE(std::filesystem::exists(d.path() + "/launch/" + name)) << name;
  std::vector<std::string> in_game;
  for (const auto& f : std::filesystem::directory_iterator(d.path() + "/game")) in_game.push_back(f.path().filename());
  EXPECT_EQ(in_game, std::vector<std::string>{"0.txt"});
}

TEST(Cli, UsageErrorsExitTwo) {
  TempDir empty;
  const std::string cases[] = {"--bogus", "--exit-after soon .", "--codepage 1252 .", "--headless " + empty.path(),
                               "--headless --input /nonexistent/input.txt " + std::string(KV_SOURCE_DIR) + "/demo"};
  for (const auto& args : cases) EXPECT_EQ(run_binary(args).status, 2) << args;
}

// Start-up failures name their cause: a game folder that is not there, a temporary folder that cannot
// be made (archived files would otherwise read as missing).
TEST(Cli, StartupFailuresSayWhy) {
  TempDir empty;
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo";
  struct Case {
    std::string env, args, message;
  } cases[] = {
      {"", "--headless /no/such/dir", "the game folder /no/such/dir does not exist"},
      {"", "--headless " + empty.path(), "no script"},
      {"TMPDIR=/no/such/tmp", "--headless --exit-after 100 " + demo,
       "cannot create a private temporary folder in /no/such/tmp"},
      {"", "--headless --exit-after 100 --save-dir " + empty.path() + " --audio-out /no/such/dir/o.wav " + demo,
       "cannot write /no/such/dir/o.wav"},
  };
  for (const auto& c : cases) {
    auto r = run_binary(c.args, c.env);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
}

}  // namespace
}  // namespace kv::test
