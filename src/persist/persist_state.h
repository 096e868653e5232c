// State of the persist subsystem, owned by the engine object.
#pragma once
#include "persist/player_menu_state.h"

namespace kv {

struct PersistState {
  PlayerMenuState menus;  // right-click menu, save/load screens, lookback viewer
};

}  // namespace kv
