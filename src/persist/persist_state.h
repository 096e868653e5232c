// State of the persist subsystem, owned by the engine object.
#pragma once
#include "persist/player_menu_state.h"

#include "persist/save_state.h"

namespace kv {

struct PersistState {
  PlayerMenuState menus;  // right-click menu, save/load screens, lookback viewer
  SaveState saves;
  EnvData env;  // the environment file as last read (fields this engine does not hold go back unchanged)
};

}  // namespace kv
