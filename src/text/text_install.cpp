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
}

}  // namespace kv
