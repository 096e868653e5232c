// One running copy per game: an flock on a lock file named after the game folder's full path, so the
// same game started twice is refused while two different games run side by side.
#pragma once
#include <string>

namespace kv {

// The lock file for a game folder: in $XDG_RUNTIME_DIR (else /tmp), named by a hash of the folder's
// canonical full path, so every way of naming the same folder finds the same file.
std::string single_instance_lock_path(const std::string& game_dir);

// Takes the lock for the game folder; false when another copy of that game holds it. The lock lasts
// until the process ends.
bool acquire_single_instance(const std::string& game_dir);

}  // namespace kv
