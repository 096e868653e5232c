#include "app/engine.h"
#include "app/menu_model.h"
#include "app/subsystems.h"

namespace kv {

void install_app(Engine& e) {
  e.hooks.reinit_defaults.push_back(menu_reinit);
  // `game` puts the menu (the built-in one or the script's own) on the window.
  e.hooks.after_define.push_back(menu_install);
}

}  // namespace kv
