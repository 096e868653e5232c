// State of the debug subsystem, owned by the engine object.
#pragma once
#include <cstdint>

#include "platform/ui_types.h"

namespace kv {

struct DebugState {
  platform::DebugView window;  // the debug window: trace text, step box, open
  int32_t log_flag = 0;        // `debuglog`: the trace is also appended to the log file
};

}  // namespace kv
