// The token reader: command, alias and label names. Skips blanks, collects letters, '_' and (after the
// first byte) digits folded to lower case, then skips the blanks behind it.
#pragma once
#include <string>
#include <string_view>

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

}  // namespace kv
