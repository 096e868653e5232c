// Stand-in declaration of the menu-mode selection, with the signature its owner publishes in
// text/selection.h. Dropped once that header exists.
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
