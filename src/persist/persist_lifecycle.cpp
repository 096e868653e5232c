// The persistence subsystem's part in the engine's lifecycle (the steps are ordered in
// app/lifecycle.cpp): the saved-game bookkeeping at game start. The global files have their own
// steps in global_files.h.
#include "engine/engine.h"
#include "persist/save_game.h"

namespace kv {

void saves_game_start(Engine& e) {
  // The first element of a new game records a save point; no saved game has been loaded into it.
  e.script.save_point_request = true;
  e.persist.saves.loaded = false;
}

}  // namespace kv
