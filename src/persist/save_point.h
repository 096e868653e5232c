// Save points in memory, for features that go back without a file (a rollback keeps the last pages'
// points): the bytes of a saved game taken from the last save point, and restoring them.
#pragma once
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// The last save point as the bytes of a saved game (what `savegame` would write), with the lookback
// and the position as they are now. Taking one costs an encoding of the save point (one copy of the
// declared arrays' elements) and a count of the script's lines up to the point.
std::string save_point_bytes(Engine& e);

// Goes back to such bytes as loading a saved game does (pictures, sound, variables, call stack,
// position, `loadgosub`), without a file: a background copied from the screen (`bgcopy`) stays
// the one shown now. False, with the damaged-data message and nothing changed, when the bytes do not
// fit the running script.
bool restore_save_point(Engine& e, std::string_view bytes);

}  // namespace kv
