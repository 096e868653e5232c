// Where the save files and the global files live. The save folder is the folder `savedir` names,
// inside the base folder; the base folder is --save-dir when given, else the game folder when it
// can be written, else a folder of the player's own under $XDG_DATA_HOME (~/.local/share)
// "kalvoret/<game folder name>-<hash of its path>/". A base that already holds save or global files
// keeps being used, so saves are not lost when the game folder's permissions change.
#pragma once
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// The base folder, with a trailing '/'.
const std::string& save_base_folder(Engine& e);
// The folder save files and the global files other than the environment go to, with a trailing '/'.
std::string save_folder(Engine& e);
// The path of a file in the save folder (save<n>.dat, gloval.sav, kidoku.dat and the logs).
std::string save_path(Engine& e, std::string_view file);
// "save<n>.dat" / "save<n>.ss".
std::string save_file_name(int32_t slot);
std::string screenshot_file_name(int32_t slot);
// The path of the environment file (always in the base folder, as it names the save folder).
std::string env_path(Engine& e);
// Creates the folders of `path` as needed; false when they cannot be made.
bool make_folders_for(const std::string& path);
// Whether `name` is one of the files the engine writes into the base or save folder (save<n>.dat,
// save<n>.ss, the global files, envdata).
bool is_engine_file(std::string_view name);
// Removes the temporary files that killed writes of the engine's files left in the base folder and
// the save folder.
void clear_stale_temporaries(Engine& e);
// The folder under the player's data home for a game folder (exposed for tests): named by the game's
// `;gameid` (UTF-8) when it has one, else by the folder's name and a hash of its path.
std::string data_home_folder(std::string_view game_dir, std::string_view game_id = {});

// $HOME, or "" when it is unset or empty.
std::string user_home();
// An XDG base folder: the variable `var` when it holds an absolute path, else $HOME/`under_home`
// (".local/share", ".config"); "" when neither is known.
std::string xdg_folder(const char* var, const char* under_home);

}  // namespace kv
