// The token reader: command, alias and label names. Skips blanks, collects letters, '_' and (after the
// first byte) digits folded to lower case, then skips the blanks behind it.
#pragma once
#include <string>
#include <string_view>

#include "script/script_state.h"

namespace kv {

struct Engine;

struct TokenBuffer {
  char bytes[256];
  int length = 0;
  std::string_view view() const { return {bytes, size_t(length)}; }
};

// Reads a token into `out` and returns it; a token of 255 bytes or more is a script error.
std::string_view read_token(Engine& e, TokenBuffer& out);
std::string read_token(Engine& e);

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Advances over spaces and tabs and returns the byte there, without consuming it.
char skip_blanks(Engine& e);
// The same on the script state itself, inlined where the readers are hot.
inline char skip_blanks(ScriptState& s) {
  const char* buf = s.buffer.c_str();
  int32_t p = s.pos;
  while (is_blank(buf[p])) ++p;
  s.pos = p;
  return buf[p];
}

}  // namespace kv
