// Stand-in declarations of the menu-mode selection and of the save files, with the signatures their
// owners publish in text/selection.h and persist/save_game.h. Dropped once those headers exist.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct Engine;

// Menu mode of the selection loop: the chosen 0-based index, or -1 when cancelled.
int32_t run_selection_menu(Engine& e, const std::vector<std::string>& options);

bool save_game(Engine& e, int32_t slot);
bool load_game(Engine& e, int32_t slot);
struct SaveSlotInfo {
  bool exists = false;
  bool readable = false;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
SaveSlotInfo read_save_slot_info(Engine& e, int32_t slot);

}  // namespace kv
