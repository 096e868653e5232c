// State of the persist subsystem, owned by the engine object.
#pragma once

namespace kv {

struct PersistState {};

}  // namespace kv
