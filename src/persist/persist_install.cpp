#include "app/engine.h"
#include "app/subsystems.h"

namespace kv {

void install_persist(Engine&) {}

}  // namespace kv
