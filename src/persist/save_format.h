// The layout of a saved game, field by field, and its encoding. A saved game is a flat sequence of
// 32-bit little-endian integers and NUL-terminated strings in the script's code page; its fixed part
// (everything up to the rotated sprites and the last flags) is the snapshot of a save point, then
// come the lookback pages, their name tags and the save point's position as line and statement
// counts, and after `savegame2` a quoted user string.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/sound.h"

namespace kv {

constexpr int kSavedSprites = 1000;
constexpr int kSavedScaled = 256;
constexpr int kSavedOverlays = 100;

struct SavedSprite {
  std::string name;
  int32_t x = 0, y = 0, visible = 0, cell = 0, alpha = 0;
  bool operator==(const SavedSprite&) const = default;
};

struct SavedScaled {
  std::string name;
  int32_t cx = 0, cy = 0, scale_x = 0, scale_y = 0, rotation = 0, visible = 0, alpha = 0, additive = 0;
  bool operator==(const SavedScaled&) const = default;
};

// The fields of a saved game that are not records of a numbered kind (sprites, variables, array
// elements): small enough that a save point copies them whole.
struct SaveFields {
  // Text settings, cursors, window effect.
  int32_t version = 1;
  int32_t bold = 0, shadow = 0;
  int32_t lookback_length = 0;
  int32_t rmode = 0;
  int32_t text_r = 0, text_b = 0, text_g = 0;
  std::array<std::string, 2> cursor_name;
  int32_t window_effect = 0, window_effect_ms = 0;
  std::string window_effect_image;
  // Text window: origin x, y, columns, lines, glyph w, h, pitch x, y, colour, speed, left, top, right, bottom.
  std::array<int32_t, 14> window{};
  std::string window_image;
  std::array<int32_t, 2> cursor_relative{}, cursor_x{}, cursor_y{};
  // Scene.
  std::string background;
  std::array<std::string, 3> standing_name;
  std::array<int32_t, 3> standing_x{}, standing_y{}, standing_cell{}, standing_alpha{};
  // The call stack.
  std::vector<int32_t> stack;
  int32_t mono_on = 0, mono_b = 0, mono_g = 0, mono_r = 0, nega = 0;
  SoundSaveFields sound;
  int32_t erase_mode = 0, text_mode = 0;
  // Bars: value, x, y, w, h, max, colour; number displays: value, x, y, w, h, colour.
  std::array<std::array<int32_t, 7>, kSavedOverlays> bars{};
  std::array<std::array<int32_t, 6>, kSavedOverlays> numbers{};
  int32_t sprites_hidden = 0, lookback_recording = 0;
  std::string button_image;
  int32_t effect_speed = 0, erase_mode2 = 0;
  int32_t ruby_on = 0, ruby_w = 0, ruby_h = 0;
  std::string ruby_face;
  int32_t ruby_on2 = 0;
  // Tag pending, pretextgosub done, page committed, tag pending again, sprites hidden, scaled hidden.
  std::array<int32_t, 6> flags{};

  bool operator==(const SaveFields&) const = default;
};

struct SaveData : SaveFields {
  std::vector<SavedSprite> sprites = std::vector<SavedSprite>(kSavedSprites);
  // Variables below the border.
  std::vector<int32_t> num;
  std::vector<std::string> str;
  std::vector<int32_t> array_data;  // every declared array's elements, in declaration order
  std::vector<SavedScaled> scaled = std::vector<SavedScaled>(kSavedScaled);
  // Lookback and position.
  std::vector<std::string> pages, tags;
  int32_t lines = 0, colons = 0;
  bool has_position = false;  // the file reached the position fields
  // `savegame2`'s string, when the file ends with one.
  std::string user_string;

  bool operator==(const SaveData&) const = default;
};

// The fixed part (the snapshot of a save point).
void encode_snapshot(const SaveData& d, std::string& out);
// The same in two pieces, the fields before the arrays and those after them; `d.array_data` is
// left out (the save point keeps the arrays' elements itself).
void encode_snapshot_around_arrays(const SaveData& d, std::string& head, std::string& rest);
// The lookback pages, the tags and the position, appended by the first save from a snapshot.
void encode_snapshot_tail(const SaveData& d, std::string& out);
// Reads a saved game. `border` and `array_sizes` come from the running script (the file does not
// store them); fields past the end of the data read as 0 or empty.
SaveData decode_save(std::string_view bytes, int32_t border, const std::vector<size_t>& array_sizes);
// The string a `savegame2` appended, or nothing when the file does not end in one.
bool find_user_string(std::string_view bytes, std::string& out);

}  // namespace kv
