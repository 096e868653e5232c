#include "app/engine.h"
#include "app/subsystems.h"
#include "plugin/plugin.h"

namespace kv {

void install_plugin(Engine& e) {
  // A new definition pass starts a new set of layers: the old ones are finalised first.
  e.hooks.reinit_defaults.push_back([](Engine& en) {
    finalize_layers(en);
    en.plugin.layers = {};
  });
  // The definition block has ended (`game`): layers 0..31 are initialised.
  e.hooks.after_define.push_back(initialize_layers);
  // At exit (also after a script error report) the layers are finalised before the library cache
  // unloads their libraries, so this runs first.
  e.hooks.exit.insert(e.hooks.exit.begin(), finalize_layers);
}

}  // namespace kv
