// Pieces the right-click menu's files share.
#pragma once
#include <string>

namespace kv {

struct Engine;

// Clears what lies under a save/load screen or a yes/no box: the menu's filtered backdrop while the
// menu is open, else the game picture with the text window shown.
void screen_backdrop(Engine& e);
// Line i of the save/load screen; `exists` tells whether the slot holds a loadable game, `damaged`
// whether it holds a file that cannot be loaded (the line then carries a mark), and `label` receives
// the slot word and number.
std::string slot_line(Engine& e, int32_t i, int32_t slots, bool* exists, std::string* label,
                      bool* damaged = nullptr);

}  // namespace kv
