/*
 * Builds the menu look with a fixed font, and plays a menu voice as a system sound when a file is
 * named.
 */
#include "persist/menu_look.h"

#include "app/engine.h"
#include "sound/sound.h"

namespace kv {

MenuLook menu_look(const Engine&) {
  MenuLook look;
  look.font = ScreenFont{26, 26, 26, 28, true, true, false};
  return look;
}

void play_menu_voice(Engine& e, const std::string& file) {
  if (!file.empty()) sound_play_system_sound(e, file);
}

}  // namespace kv
