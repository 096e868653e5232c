// The look of the player's menus as the script set it: the menu font and window colour, the menu
// colours (highlighted, normal, disabled) and the menu voices. The settings live with the commands
// that set them; this gathers them for the screens drawn here.
#pragma once
#include <cstdint>
#include <string>

#include "player/screen_text.h"
#include "text/glyph.h"

namespace kv {

struct Engine;

struct MenuLook {
  ScreenFont font;
  int32_t window_colour = 0x999999;
  Rgb highlight = rgb_of(0xFFFFFF), normal = rgb_of(0xAAAAAA), disabled = rgb_of(0x555599);
  std::string entry_voice, cancel_voice, over_voice, decide_voice;
  std::string refuse_voice, yes_voice, no_voice;
};

MenuLook menu_look(const Engine& e);
// Plays one of the menu voices when it is set.
void play_menu_voice(Engine& e, const std::string& file);

}  // namespace kv
