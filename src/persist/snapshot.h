// Taking the state of the engine into a saved game's fields and putting it back.
#pragma once
#include <cstdint>
#include <vector>

#include "persist/save_format.h"

namespace kv {

struct Engine;

// The snapshot fields of the running game (everything but the lookback and the position); the
// arrays' elements only when `with_arrays` is set.
SaveData capture_state(Engine& e, bool with_arrays = true);
// The lookback pages and tags, and the position as line ends before it and ':' bytes from its line's
// start up to it (the byte at the position included).
void capture_tail(Engine& e, int32_t pos, SaveData& d);
// The position that line and statement counts name in the current script, or -1 when the script
// has no such place.
int32_t find_saved_position(const Engine& e, int32_t lines, int32_t colons);
// The element counts of the arrays the script declared, in declaration order.
std::vector<size_t> declared_array_sizes(const Engine& e);
// Puts the fields back into the engine and reloads the pictures (missing ones become blank).
void apply_state(Engine& e, const SaveData& d, int32_t slot);

}  // namespace kv
