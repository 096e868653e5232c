// `#rrggbb` colours: the literal written in place in a command's arguments, and its parsing.
#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {

bool parse_hex6(std::string_view s, int32_t* out) {
  if (s.size() < 6) return false;
  int32_t v = 0;
  for (size_t i = 0; i < 6; ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + d;
  }
  *out = v;
  return true;
}

bool parse_colour(std::string_view text, int32_t* rgb) {
  return text.size() >= 7 && text[0] == '#' && parse_hex6(text.substr(1), rgb);
}

int32_t read_colour(Engine& e) {
  skip_blanks(e);
  const std::string& buf = e.script.buffer;
  size_t p = size_t(e.script.pos);
  int32_t v = 0;
  // The buffer ends in a NUL, so the digits can be examined without reading past it.
  size_t avail = 0;
  while (avail < 7 && p + avail < buf.size() && buf[p + avail] != 0) ++avail;
  if (avail < 7 || !parse_colour(std::string_view(buf).substr(p, 7), &v))
    script_error(e, "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  e.script.pos += 7;
  skip_blanks(e);
  return v;
}

}  // namespace kv
