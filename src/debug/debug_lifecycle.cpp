// The debug subsystem's part in the engine's lifecycle (the steps are ordered in app/lifecycle.cpp).
#include "engine/engine.h"
#include "debug/debug_window.h"

namespace kv {

void debug_reinit_defaults(Engine& e) {
  // Logging is off again after each re-initialisation pass; the window stays as it is.
  e.debug.log_flag = 0;
}

}  // namespace kv
