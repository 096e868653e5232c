/*
 * Registers the text subsystem with the engine's hooks. The reinit-defaults, after-load,
 * game-start and click-release lists each get entries appended. Display text, texec, traps, text
 * images and the window get their single slots set. The engine then reaches these functions only
 * through those hooks.
 */
#include "app/engine.h"
#include "app/subsystems.h"
#include "text/buttons.h"
#include "text/display_text.h"
#include "text/glyph.h"
#include "text/selection.h"
#include "text/text_image.h"
#include "text/text_window.h"
#include "text/waits.h"

namespace kv {

void install_text(Engine& e) {
  e.hooks.reinit_defaults.push_back(text_reinit_defaults);
  e.hooks.reinit_defaults.push_back(selection_reinit_defaults);
  e.hooks.after_load.push_back(clear_text_layers);
  e.hooks.game_start.push_back(text_game_start);
  e.hooks.game_start.push_back(buttons_game_start);
  e.hooks.display_text = display_text;
  e.hooks.linepage2_mark = linepage2_mark;
  e.hooks.texec = text_exec;
  e.hooks.check_traps = check_traps;
  e.hooks.render_text_image = render_text_image;
  e.hooks.render_text_sprite = render_text_sprite;
  // Composes the whole destination as one inclusive rectangle: a 640×480 surface gives {0, 0, 639,
  // 479}.
  e.hooks.compose_text_window = [](Engine& en, Surface& dst) {
    compose_window(en, dst, Rect{0, 0, dst.width - 1, dst.height - 1});
  };
  e.hooks.hide_text_window = hide_text_window_for_scene;
  e.hooks.click_release.push_back([](Engine& en, bool right) {
    // An armed lr_trap_value target takes the first release and disarms.
    if (en.text.lr_value_target) {
      *en.text.lr_value_target = right ? -1 : 1;
      en.text.lr_value_target = nullptr;
    }
  });
}

}  // namespace kv
