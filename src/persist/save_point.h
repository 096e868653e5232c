// Save points: the state of the game at the top of a page, kept so that a save (or a rollback) can
// go back to it. The run loop takes one before every element at the top of a page, so taking one
// must cost next to nothing: a point copies the small fields, and holds the sprites, variables and
// array elements in shared blocks that it takes over unchanged from the point before it. Only the
// blocks the game changed since are copied again. The bytes of a saved game are made from a point
// only when a file is written or a rollback goes back to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "persist/save_format.h"

namespace kv {

struct Engine;

// Records of one kind in blocks; a block is never changed once made, so points share it freely.
template <class Rec>
using RecordBlocks = std::vector<std::shared_ptr<const std::vector<Rec>>>;

struct SavedVar {
  int32_t num = 0;
  std::string str;
  bool operator==(const SavedVar&) const = default;
};

// One declared array's elements, in blocks of 1 << shift elements.
struct SavedArray {
  size_t size = 0;
  int shift = 0;
  std::shared_ptr<const RecordBlocks<int32_t>> blocks;
};

struct SavePoint {
  int32_t pos = 0;  // the script position it was taken at
  SaveFields fields;
  RecordBlocks<SavedSprite> sprites;
  RecordBlocks<SavedVar> vars;  // the variables below the border
  RecordBlocks<SavedScaled> scaled;
  std::vector<SavedArray> arrays;  // in declaration order
};

using SavePointRef = std::shared_ptr<const SavePoint>;

// The state of the game now as a point at `pos`, sharing every block that is the same in `prev`.
// The arrays' written-block marks tell what changed since `prev`, so `prev` must be the engine's
// last point (take_save_point, which then clears the marks) or none (the point is taken whole).
SavePointRef capture_save_point(const Engine& e, int32_t pos, const SavePoint* prev);
// The same game state at the same position (the blocks compared by content where not shared).
bool same_save_point(const SavePoint& a, const SavePoint& b);
// The fixed part of a saved game (everything up to the lookback) from a point.
std::string encode_save_point(const SavePoint& p);
// The memory the points hold together, each shared block counted once.
size_t save_points_memory(const std::vector<const SavePoint*>& points);
// The memory `p` holds that `before` does not share with it (blocks of its own, its fields).
size_t save_point_memory_beyond(const SavePoint& p, const SavePoint* before);

// The engine's last save point, taken now if one is due.
SavePointRef current_save_point(Engine& e);
// The lookback and the position of the last save point as a saved game's last part: what a save
// from the point appends after its fixed part.
std::string save_point_tail(Engine& e);

// The last save point as the bytes of a saved game (what `savegame` would write), with the lookback
// and the position as they are now.
std::string save_point_bytes(Engine& e);

// Goes back to such bytes as loading a saved game does (pictures, sound, variables, call stack,
// position, `loadgosub`), without a file: a background copied from the screen (`bgcopy`) stays
// the one shown now. False, with the damaged-data message and nothing changed, when the bytes do not
// fit the running script.
bool restore_save_point(Engine& e, std::string_view bytes);

}  // namespace kv
