// Buttons: the button table with its image, the extended-button action strings and the button wait.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/choice_state.h"

namespace kv {

struct Engine;

// Every setting `btndef` resets, the table emptied (the image is left to the caller).
void reset_button_settings(Engine& e);
// Loads the button image (an empty name drops it).
void set_button_image(Engine& e, std::string_view spec);
// Appends an entry; a full table is a script error.
void add_button(Engine& e, const ButtonEntry& b);
// A sprite button (extended when `action` is given) from sprite sp's position and cell size.
ButtonEntry sprite_button(Engine& e, int32_t sprite, int32_t number, bool extended);

// Runs an extended-button action string: shows, hides and moves sprites and plays sounds. The
// changed sprite areas are marked dirty.
void run_button_string(Engine& e, std::string_view s);

// Stretches (sx, sy, sw, sh) of the button image onto the window at (dx, dy, dw, dh).
void button_image_blt(Engine& e, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                      int32_t sh);

enum class ButtonWaitKind { Btnwait, Btnwait2, TextBtnwait, SelectBtnwait };

// The button wait: the number of the clicked button, 0 for a click on nothing, or a negative code
// for a right click, the timeout, the wheel, a key or leaving the button area. No result when the
// player rolled back to another page during the wait: the game is the loaded one, and the command
// stores nothing into it.
std::optional<int32_t> button_wait(Engine& e, ButtonWaitKind kind);

// Redraws text button `index` of the page in the normal (or active) link colour.
void draw_text_button(Engine& e, size_t index, bool active);

// Game start: the button image's name cleared and no timeout.
void buttons_game_start(Engine& e);

}  // namespace kv
