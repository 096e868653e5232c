#include "app/engine.h"
#include "app/subsystems.h"
#include "persist/player_menus.h"

namespace kv {

void install_persist(Engine& e) { install_player_menus(e); }

}  // namespace kv
