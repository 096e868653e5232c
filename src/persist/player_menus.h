// Lifecycle of the player's menus: registered by the persist subsystem's install function.
#pragma once

namespace kv {

struct Engine;

// Adds the right-click menu's and the lookback's start-up, re-initialisation and game-start duties.
void install_player_menus(Engine& e);

}  // namespace kv
