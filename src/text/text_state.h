// State of the text subsystem, owned by the engine object.
#pragma once

namespace kv {

struct TextState {};

}  // namespace kv
