#include "app/engine.h"
#include "app/subsystems.h"

namespace kv {

void install_debug(Engine&) {}

}  // namespace kv
