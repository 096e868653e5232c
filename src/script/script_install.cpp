#include "app/engine.h"
#include "app/subsystems.h"

namespace kv {

void install_script(Engine&) {}

}  // namespace kv
