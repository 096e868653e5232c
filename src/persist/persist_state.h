// State of the persist subsystem, owned by the engine object.
#pragma once
#include "persist/save_state.h"

namespace kv {

struct PersistState {
  SaveState saves;
  EnvData env;  // the environment file as last read (fields this engine does not hold go back unchanged)
};

}  // namespace kv
