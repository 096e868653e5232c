// State of the sound subsystem, owned by the engine object.
#pragma once

namespace kv {

struct SoundState {};

}  // namespace kv
