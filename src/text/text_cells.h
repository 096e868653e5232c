// Characters of display text as the text renderers take them: every renderer (display text, options,
// buttons, text images, the menus' screens, the lookback) walks text with the code page's
// `char_length`. A single-byte character takes half a cell; a double-byte character (in UTF-8: any
// character outside ASCII) takes a whole cell.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

struct CodePage;
struct GlyphRequest;

struct TextChar {
  size_t length = 0;       // bytes of text the character stands for (0 at the end)
  bool wide = false;       // takes a whole cell
  uint8_t b1 = 0, b2 = 0;  // a single byte (b2 = 0) or the two bytes of a double-byte character
  char32_t cp = 0;         // UTF-8: the code point of a wide character (U+FFFD for a bad byte)

  // Half cells the character takes.
  int32_t halves() const { return wide ? 2 : 1; }
  // Fills the character fields of a glyph request: a single-byte character is drawn in the first
  // half of the cell.
  void into(GlyphRequest& req) const;
};

// The character that begins at byte `k` of `text` (length 0 at the end).
TextChar text_char_at(const CodePage& cp, std::string_view text, size_t k);

// Offset of a position `halves` half cells from a whole cell, with `pitch` pixels a cell: the same
// position the display-text processor gives a character standing in the middle of a cell.
inline int32_t half_cell_offset(int32_t halves, int32_t pitch) {
  return halves / 2 * pitch + (halves % 2) * (pitch / 2);
}

}  // namespace kv
