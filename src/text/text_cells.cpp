#include "text/text_cells.h"

#include "script/codepage.h"
#include "text/font.h"

namespace kv {

void TextCell::into(GlyphRequest& req) const {
  req.b1 = b1;
  req.b2 = b2;
  req.wide = wide;
}

TextCell text_cell_at(const CodePage& cp, std::string_view text, size_t k) {
  TextCell c;
  if (k >= text.size()) return c;
  const uint8_t b = uint8_t(text[k]);
  if (!cp.utf8()) {
    c.length = 2;
    c.b1 = b;
    c.b2 = k + 1 < text.size() ? uint8_t(text[k + 1]) : 0;
    return c;
  }
  if (b >= 0x80) {
    DecodedChar d = decode_utf8_at(text, k);
    c.length = d.length;
    c.wide = d.cp;
    return c;
  }
  c.b1 = b;
  const uint8_t next = k + 1 < text.size() ? uint8_t(text[k + 1]) : 0;
  if (next != 0 && next < 0x80) {
    c.b2 = next;
    c.length = 2;
  } else {
    // The character after it needs a whole cell (or the text ends): this one keeps the first half.
    c.b2 = ' ';
    c.length = 1;
  }
  return c;
}

}  // namespace kv
