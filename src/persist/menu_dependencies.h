// The menu-mode selection that the right-click menu and the save/load screens run; a stand-in until
// the selection loop's own version is merged. The save files come from persist/save_game.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "persist/save_game.h"

namespace kv {

struct Engine;

// Menu mode of the selection loop: the chosen 0-based index, or -1 when cancelled.
int32_t run_selection_menu(Engine& e, const std::vector<std::string>& options);

}  // namespace kv
