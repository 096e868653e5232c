// The game library: adding a game by its folder (named by its `;gameid`), starting it (its time is
// recorded), removing it, and a list file that survives bad lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/file_resolver.h"
#include "player/game_library.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// The library run on the headless platform, answered by scripted answers.
std::string run_library(const std::string& library, const std::vector<std::string>& answers) {
  auto p = platform::make_headless_platform();
  std::string input;
  for (const std::string& a : answers) input += "at 0 answer " + a + "\n";
  p->set_input_script(platform::parse_input_script(input));
  return run_game_library(*p, library);
}

TEST(GameLibrary, AddStartAndRemoveAGame) {
  TempDir home, game, empty;
  game.write("0.txt", ";gameid Moon Tale\n*define\ngame\n*start\nend\n");
  const std::string lib = home.path() + "/kalvoret/library";
  // Add (the folder), then start the first line: the game.
  EXPECT_EQ(run_library(lib, {"+ Add a game…", game.path(), "0"}), game.path());
  std::vector<LibraryGame> games = load_library(lib);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].title, "Moon Tale");
  EXPECT_GT(games[0].last_played, 0);
  // A folder without a game is refused and the list stays; then the library is closed.
  EXPECT_EQ(run_library(lib, {"+ Add a game…", empty.path(), "cancel"}), "");
  EXPECT_EQ(load_library(lib).size(), 1u);
  // Remove it.
  EXPECT_EQ(run_library(lib, {"− Remove a game…", "0", "cancel"}), "");
  EXPECT_TRUE(load_library(lib).empty());
}

TEST(GameLibrary, ListFileKeepsGoodLinesAndNamesFallBackToTheFolder) {
  TempDir home, game;
  game.write("00.txt", "*define\ngame\n*start\nend\n");
  const std::string lib = home.path() + "/library";
  TempDir::write_at(lib, "12\t/games/a\tA\nbroken line\n5\trelative\tB\n7\t/games/a\tA again\n");
  std::vector<LibraryGame> games = load_library(lib);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].folder, "/games/a");
  EXPECT_EQ(games[0].last_played, 12);
  auto g = describe_game_folder(game.path() + "/");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->title, std::filesystem::path(game.path()).filename().string());
  EXPECT_EQ(g->folder, game.path());
}

}  // namespace
}  // namespace kv::test
