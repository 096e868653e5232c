// The plug-in subsystem's part in the engine's lifecycle (the steps are ordered in app/lifecycle.cpp).
#include "engine/engine.h"
#include "plugin/plugin.h"

namespace kv {

void plugin_reinit_defaults(Engine& e) {
  // A new definition pass starts a new set of layers: the old ones are finalised first.
  finalize_layers(e);
  e.plugin.layers = {};
}

}  // namespace kv
