#include "app/engine.h"
#include "app/subsystems.h"

namespace kv {

void install_archive(Engine&) {}

}  // namespace kv
