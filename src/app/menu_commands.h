// The main menu's commands: what each command id does, the switches between window and full screen
// with the menu bar's visibility, and running a command from the script.
#pragma once
#include <cstdint>

namespace kv {

struct Engine;

// Runs a menu command (a command message from the menu bar, the accelerator or a post).
void run_menu_command(Engine& e, int32_t id);
// Runs a menu command for the script: pumps messages, posts the command, pumps again so that it
// runs inside the pumps; `idle_pump` pumps without the extra sleep.
void run_menu_command_from_script(Engine& e, int32_t id, bool idle_pump = false);
// The pointer moved to game row y: in full screen the menu bar shows in the top 20 pixels.
void menu_pointer_moved(Engine& e, int32_t y);
// Alt released: in full screen a hidden menu bar shows.
void menu_alt_released(Engine& e);

}  // namespace kv
