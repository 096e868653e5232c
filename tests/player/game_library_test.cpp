// The game library: adding a game by its folder (named by its `;gameid`), starting it (its time is
// recorded), removing it, a list file that survives bad lines, the folder chooser's listings and the
// small pictures taken from a game's newest save screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "graphics/bmp_file.h"
#include "player/game_library.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

TEST(GameLibrary, AddStartAndRemoveAGame) {
  TempDir home, game, empty;
  game.write("0.txt", ";gameid Moon Tale\n*define\ngame\n*start\nend\n");
  const std::string lib = home.path() + "/kalvoret/library";
  std::vector<LibraryGame> games;
  EXPECT_EQ(library_add_folder(games, game.path() + "/", lib), "");
  ASSERT_EQ(load_library(lib).size(), 1u);
  EXPECT_EQ(load_library(lib)[0].title, "Moon Tale");
  EXPECT_EQ(load_library(lib)[0].folder, game.path());
  EXPECT_EQ(load_library(lib)[0].last_played, 0);
  // A folder without a game says so and is not added.
  EXPECT_NE(library_add_folder(games, empty.path(), lib).find("No game in"), std::string::npos);
  EXPECT_EQ(load_library(lib).size(), 1u);
  // Adding the same game again keeps one line.
  EXPECT_EQ(library_add_folder(games, game.path(), lib), "");
  EXPECT_EQ(load_library(lib).size(), 1u);
  // Starting it records the time.
  EXPECT_EQ(library_start(games, 0, lib), game.path());
  EXPECT_EQ(library_start(games, 5, lib), "");
  ASSERT_EQ(load_library(lib).size(), 1u);
  EXPECT_GT(load_library(lib)[0].last_played, 0);
  EXPECT_NE(library_when(load_library(lib)[0].last_played), "never played");
  // Removing it takes it off the list; the game's files stay.
  library_remove_at(games, 0, lib);
  EXPECT_TRUE(load_library(lib).empty());
  EXPECT_TRUE(fs::exists(game.path() + "/0.txt"));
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
  EXPECT_EQ(g->title, fs::path(game.path()).filename().string());
  EXPECT_EQ(g->folder, game.path());
}

TEST(GameLibrary, ArrowKeysStayInsideTheList) {
  struct Case {
    int selected, delta;
    size_t count;
    int expected;
  };
  for (const Case& c : {Case{0, 1, 3, 1}, Case{2, 1, 3, 2}, Case{0, -1, 3, 0}, Case{-1, 1, 3, 0}, Case{5, 0, 2, 1},
                        Case{0, 1, 0, -1}})
    EXPECT_EQ(library_step(c.selected, c.delta, c.count), c.expected) << c.selected << " " << c.delta << " " << c.count;
}

TEST(GameLibrary, ChooserListsSubFoldersAndWhereAGameIs) {
  TempDir root;
  root.write("b/readme.txt", "x");
  root.write("a/0.txt", "*define\ngame\n*start\nend\n");
  root.write(".hidden/x", "x");
  root.write("file.txt", "x");
  FolderListing l = list_folder(root.path() + "/");
  EXPECT_TRUE(l.readable);
  EXPECT_EQ(l.folder, root.path());
  EXPECT_EQ(l.subfolders, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(l.holds_game);
  EXPECT_TRUE(list_folder(root.path() + "/a").holds_game);
  EXPECT_TRUE(list_folder(root.path() + "/b/../a").holds_game);
  EXPECT_FALSE(list_folder(root.path() + "/missing").readable);
  EXPECT_FALSE(list_folder(root.path() + "/file.txt").readable);
  for (auto [in, out] : {std::pair{"/x/y", "/x"}, {"/x/y/", "/x"}, {"/x", "/"}, {"/", "/"}})
    EXPECT_EQ(parent_folder(in), out) << in;
}

// A 4x4 screenshot: the top half red, the bottom half blue.
std::string two_colour_bmp() {
  Surface s;
  s.create_blank(4, 4);
  s.fill(0, 0, 4, 2, 0x0000FF);
  s.fill(0, 2, 4, 4, 0xFF0000);
  return encode_bmp(s);
}

TEST(GameLibrary, PictureComesFromTheNewestSaveScreenshot) {
  TempDir game;
  game.write("0.txt", "*define\ngame\n*start\nend\n");
  LibraryGame g{game.path(), "G", 0};
  EXPECT_EQ(game_picture_file(g), "");
  const std::string old_shot = game.write("save1.ss", two_colour_bmp());
  game.write("save.ss", "not a save's screenshot name");
  game.write("save9.ss.bak", "x");
  EXPECT_EQ(game_picture_file(g), old_shot);
  // A newer one in the folder the game's `savedir` names wins.
  const std::string newer = game.write("saves/save3.ss", two_colour_bmp());
  fs::last_write_time(newer, fs::last_write_time(old_shot) + std::chrono::seconds(5));
  EXPECT_EQ(game_picture_file(g), newer);

  // Shrunk to fit with the aspect kept, top row first, red stays red.
  GamePicture p = load_game_picture(newer, 2, 8);
  ASSERT_EQ(p.width, 2);
  ASSERT_EQ(p.height, 2);
  EXPECT_EQ((std::vector<uint8_t>(p.rgba.begin(), p.rgba.begin() + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ((std::vector<uint8_t>(p.rgba.begin() + 8, p.rgba.begin() + 12)), (std::vector<uint8_t>{0, 0, 255, 255}));
  // Both halves averaged into one pixel.
  GamePicture one = load_game_picture(newer, 1, 1);
  ASSERT_EQ(one.rgba.size(), 4u);
  EXPECT_EQ(one.rgba[0], 127);
  EXPECT_EQ(one.rgba[2], 127);
  // A damaged file gives no picture (the row shows its placeholder).
  EXPECT_TRUE(load_game_picture(game.write("save5.ss", "BMjunk"), 96, 72).empty());
  EXPECT_TRUE(load_game_picture("", 96, 72).empty());
}

}  // namespace
}  // namespace kv::test
