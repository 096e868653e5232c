// Text cells: how a string of display text in the game's code page is cut into the cells the text
// renderers draw. A cell is one double-byte character or two single-byte characters side by side; in
// a UTF-8 game a character outside ASCII fills a cell alone and an ASCII character before it (or at
// the end of the text) takes the cell's first half.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

struct CodePage;
struct GlyphRequest;

struct TextCell {
  size_t length = 0;       // bytes of text the cell stands for
  uint8_t b1 = 0, b2 = 0;  // the cell's bytes (a double-byte character or up to two single bytes)
  char32_t wide = 0;       // UTF-8: the code point of a whole-cell character (U+FFFD for a bad byte)

  // False for an odd single byte at the end of double-byte text, which is not drawn.
  bool complete() const { return wide != 0 || (b1 != 0 && b2 != 0); }
  // Fills the character fields of a glyph request.
  void into(GlyphRequest& req) const;
};

// The cell that begins at byte `k` of `text` (length 0 at the end). Double-byte code pages take two
// bytes whatever they are, as the renderers always have.
TextCell text_cell_at(const CodePage& cp, std::string_view text, size_t k);

}  // namespace kv
