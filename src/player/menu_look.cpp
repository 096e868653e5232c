/*
 * Copies the menu window's font metrics, its window colour, the highlighted, normal and disabled
 * colours and seven menu voice names from the script's selection state into one MenuLook value.
 * play_menu_voice makes no sound call when the voice name is empty.
 */
#include "player/menu_look.h"

#include "engine/engine.h"
#include "sound/sound.h"

namespace kv {

MenuLook menu_look(const Engine& e) {
  const SelectionState& s = e.text.select;
  const MenuWindowLayout& w = s.menu_window;
  MenuLook look;
  look.font = ScreenFont{w.glyph_w, w.glyph_h, w.pitch_x, w.pitch_y, w.bold, w.shadow, false};
  look.window_colour = w.colour;
  look.highlight = rgb_of(s.menu_over_colour);
  look.normal = rgb_of(s.menu_normal_colour);
  look.disabled = rgb_of(s.menu_third_colour);
  look.entry_voice = s.menu_voices[kMenuEntry];
  look.cancel_voice = s.menu_voices[kMenuCancel];
  look.over_voice = s.menu_voices[kMenuOver];
  look.decide_voice = s.menu_voices[kMenuDecide];
  // The three extra voice slots are read as the refuse, yes and no voices.
  look.refuse_voice = s.menu_voices[kMenuExtra1];
  look.yes_voice = s.menu_voices[kMenuExtra2];
  look.no_voice = s.menu_voices[kMenuExtra3];
  return look;
}

void play_menu_voice(Engine& e, const std::string& file) {
  if (!file.empty()) sound_play_system_sound(e, file);
}

}  // namespace kv
