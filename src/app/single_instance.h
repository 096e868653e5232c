// One running copy per user: an flock on a lock file named after the engine's mutex.
#pragma once

namespace kv {

// Takes the lock; false when another copy holds it. The lock lasts until the process ends.
bool acquire_single_instance();

}  // namespace kv
