// State of the debug subsystem, owned by the engine object.
#pragma once

namespace kv {

struct DebugState {};

}  // namespace kv
