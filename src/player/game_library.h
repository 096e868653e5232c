// The player's game library: the games they added (folder, name, when last played), kept in
// $XDG_DATA_HOME/kalvoret/library (~/.local/share). `kalvoret` started in a window without a game
// folder, where the current folder holds no game, opens it instead of refusing to start. The list,
// its changes, the pictures and the folder chooser's listings are plain functions here; the window
// that shows them is the SDL backend's (platform/sdl/sdl_library.cpp).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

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
// The last played time as the library shows it ("never played" for 0).
std::string library_when(int64_t t);

// What the library window does, each saving the list at `path` after the change.
// Adds the game in `folder`: empty when it was added, else the reason it was not (no game there).
std::string library_add_folder(std::vector<LibraryGame>& games, const std::string& folder, const std::string& path);
// Records that game `k` starts now; returns its folder (empty for no such game).
std::string library_start(std::vector<LibraryGame>& games, size_t k, const std::string& path);
// Takes game `k` off the list (its files stay).
void library_remove_at(std::vector<LibraryGame>& games, size_t k, const std::string& path);
// The selection after an arrow key: `delta` rows on, kept inside the list (-1 for an empty list).
int library_step(int selected, int delta, size_t count);

// A game's small picture: RGBA pixels, top row first.
struct GamePicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return rgba.empty(); }
};
// The game's newest save screenshot (save<n>.ss in its save folder, or in a folder inside it that
// the game's `savedir` names); empty when the game has none.
std::string game_picture_file(const LibraryGame& g);
// The screenshot at `file`, scaled (averaging when shrunk) to fit `max_w` x `max_h` with its aspect kept; empty
// when it cannot be read.
GamePicture load_game_picture(const std::string& file, int max_w, int max_h);

// The folder chooser's view of a folder: its sub-folders (sorted, hidden ones left out) and whether
// it holds a game.
struct FolderListing {
  std::string folder;  // absolute, normalised, without a trailing '/' (but "/")
  std::vector<std::string> subfolders;
  bool holds_game = false;
  bool readable = false;  // false: not a folder, or it cannot be listed
};
FolderListing list_folder(const std::string& folder);
// The folder above `folder` ("/" stays "/").
std::string parent_folder(const std::string& folder);
// Where the chooser starts: the current folder, else the home folder, else "/".
std::string chooser_start_folder();

// `kalvoret` in a window without a game: the library in a window of its own. Returns the folder to
// start, empty when the player closed the library, nothing when no window can be opened (the caller
// then reports the missing script as before).
std::optional<std::string> open_game_library();
// The library window (SDL backend): the list kept at `path`, played, added to and pruned until the
// player starts a game or closes it.
std::optional<std::string> run_library_window(const std::string& path);

}  // namespace kv
