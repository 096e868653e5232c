// The player's settings: which player features are on, the gamepad mapping and speech. They live in
// $XDG_CONFIG_HOME/kalvoret/player.ini (~/.config when unset), one "name = value" a line, shared by
// every game; the game's own environment file is not touched.
#pragma once
#include <string>
#include <string_view>

#include "player/player_state.h"

namespace kv {

// The built-in settings (the pad: A click, B right click, the d-pad arrows, left shoulder rollback,
// right shoulder skip while held, Start the right-click menu, Back automatic mode).
PlayerSettings default_player_settings();
// The settings file's path.
std::string player_settings_path();
// Reads settings text over `s`: unknown names and bad values are skipped (a hand-edited file never
// stops the game).
void parse_player_settings(std::string_view text, PlayerSettings& s);
std::string format_player_settings(const PlayerSettings& s);
// Reads the file into `s` (missing: `s` stays); writes it with every setting when it is missing, so
// the player finds one to edit. False when it could not be read or written.
bool load_player_settings(PlayerSettings& s, const std::string& path);
bool save_player_settings(const PlayerSettings& s, const std::string& path);

}  // namespace kv
