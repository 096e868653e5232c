#include "app/engine.h"
#include "app/subsystems.h"

namespace kv {

void install_debug(Engine& e) {
  // Logging is off again after each re-initialisation pass; the window stays as it is.
  e.hooks.reinit_defaults.push_back([](Engine& en) { en.debug.log_flag = 0; });
}

}  // namespace kv
