#include "app/engine.h"
#include "app/subsystems.h"

namespace kv {

void install_plugin(Engine&) {}

}  // namespace kv
