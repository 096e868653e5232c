/*
 * Reads the character at a byte position into a record of its byte length (from the code page),
 * whether it takes a whole cell, and its bytes or its UTF-8 code point.
 */
#include "text/text_cells.h"

#include "script/codepage.h"
#include "text/font.h"

namespace kv {

void TextChar::into(GlyphRequest& req) const {
  req.b1 = b1;
  req.b2 = b2;
  req.wide = cp;
}

TextChar text_char_at(const CodePage& cp, std::string_view text, size_t k) {
  TextChar c;
  c.length = cp.char_length(text, k);
  if (c.length == 0) return c;
  c.b1 = uint8_t(text[k]);
  if (cp.utf8()) {
    if (c.b1 >= 0x80) {
      c.wide = true;
      const DecodedChar d = decode_utf8_at(text, k);
      c.cp = d.cp;
      c.length = d.length;
    }
  } else if (c.length == 2) {
    c.wide = true;
    c.b2 = uint8_t(text[k + 1]);
  }
  return c;
}

}  // namespace kv
