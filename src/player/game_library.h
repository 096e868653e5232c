// The player's game library: the games they added (folder, name, when last played), kept in
// $XDG_DATA_HOME/kalvoret/library (~/.local/share). `kalvoret` started in a window without a game
// folder, where the current folder holds no game, opens it instead of refusing to start.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

namespace platform {
class Platform;
}

struct LibraryGame {
  std::string folder;       // absolute
  std::string title;        // UTF-8: the script's `;gameid`, else the folder's name
  int64_t last_played = 0;  // seconds since the epoch; 0 never
};

std::string library_path();
// One game a line: "last-played<TAB>folder<TAB>title"; malformed lines are skipped.
std::vector<LibraryGame> load_library(const std::string& path);
bool save_library(const std::vector<LibraryGame>& games, const std::string& path);

// Whether a folder holds a game's script (0.txt, 00.txt, 0.utf, 00.utf, kalvtxt.dat or kalvtxt.zat).
bool folder_holds_game(const std::string& folder);
// The game in a folder, or nothing when it holds no script.
std::optional<LibraryGame> describe_game_folder(const std::string& folder);
// Adds a game (a game already listed keeps its place and time), removes one by its folder.
void library_add(std::vector<LibraryGame>& games, const LibraryGame& g);
void library_remove(std::vector<LibraryGame>& games, const std::string& folder);
// The line the library shows for a game.
std::string library_line(const LibraryGame& g);

// The library window, drawn with the platform's dialogs: choose a game to start ("Start" or a double
// click / Enter on it), add a game by its folder, remove one. Returns the folder to start, or empty
// when the player closed the library. The list is saved after every change and the time of the game
// started is recorded.
std::string run_game_library(platform::Platform& p, const std::string& path);
// `kalvoret` in a window without a game: the library in a window of its own. Nothing when no window
// can be opened (the caller then reports the missing script as before).
std::optional<std::string> open_game_library();

}  // namespace kv
