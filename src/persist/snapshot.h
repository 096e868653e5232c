// Taking the state of the engine into a saved game's fields and putting it back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/save_format.h"

namespace kv {

struct Engine;

// The fields of the running game that a save point copies whole (all but the sprites, the
// variables, the arrays, the rotated sprites, the lookback and the position).
void capture_fields(const Engine& e, SaveFields& d);
// Sprite n and rotated sprite n as a saved game holds them.
void capture_sprite(const Engine& e, size_t n, SavedSprite& o);
void capture_scaled(const Engine& e, size_t n, SavedScaled& o);
// The variables a saved game holds: those below the border.
size_t saved_var_count(const Engine& e);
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
