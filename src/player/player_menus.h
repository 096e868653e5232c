// Lifecycle steps of the player's menus (the right-click menu and the lookback viewer); the steps are
// ordered in app/lifecycle.cpp. The lookback's button pictures load once per process
// (lookback_load_default_buttons in lookback.h).
#pragma once

namespace kv {

struct Engine;

// Every default of the right-click menu and the lookback viewer (start-up and `definereset`).
void player_menus_reinit_defaults(Engine& e);
// A new game: the right-click menu is enabled again and no load is pending.
void player_menus_game_start(Engine& e);

}  // namespace kv
