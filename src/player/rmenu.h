// The right-click menu: what a right click in a wait does, the menu of script-given items and the
// actions they run, and the screens they open in the game picture (save/load screen, yes/no box).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "player/player_menu_state.h"

namespace kv {

struct Engine;

// A right click (or Escape) in a click wait, a selection or a button wait, and `systemcall rmenu`:
// runs what the right-click mode asks for. Returns true when the wait must end at once because the
// right-click routine was entered, a reset was requested or a game was loaded.
bool right_click_action(Engine& e);
// Runs one menu action directly, as `systemcall` does. Returns as right_click_action.
bool system_call(Engine& e, MenuAction action);

// The yes/no box drawn in the game picture: 1 yes, 0 no, -1 cancelled.
int32_t yes_no_box(Engine& e, std::string_view question);
// The save or load screen: the chosen slot index (0-based) or -1; `label` receives the chosen
// line's slot word and number for the confirmation question.
int32_t save_load_screen(Engine& e, bool save, std::string* label = nullptr);
// Hides the text window until the next click, right click, Space or Escape.
void window_erase(Engine& e);

}  // namespace kv
