// Quick save and quick load (F5 / F9) in a file of their own beside the game's save files, and the
// screenshot key (F12) writing the game picture to the player's pictures folder.
#pragma once
#include <string>

namespace kv {

struct Engine;

// "quicksave.dat" in the save folder: outside the game's numbered save<n>.dat files.
std::string quick_save_path(Engine& e);
// Writes the game at its last save point; a note on the window says it was saved (or not).
bool quick_save(Engine& e);
// Loads the quick save; true when a game was loaded (nothing happens without the file).
bool quick_load(Engine& e);

// $XDG_PICTURES_DIR (from the environment or user-dirs.dirs), else ~/Pictures; with a trailing '/'.
std::string pictures_folder();
// Writes the game picture (without the player's marks) as "<game> <date> <time>.png" in the
// pictures folder; returns the path, or "" when it could not be written.
std::string take_player_screenshot(Engine& e);

}  // namespace kv
