// State of the archive subsystem, owned by the engine object.
#pragma once

namespace kv {

struct ArchiveState {};

}  // namespace kv
