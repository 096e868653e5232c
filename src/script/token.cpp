/*
 * Reads command tokens from the script buffer at the script position: blanks are skipped before
 * and after, letters are lowered, and the position is left on the first non-blank byte after the
 * token.
 */
#include "script/token.h"

#include "engine/engine.h"
#include "script/error_report.h"

namespace kv {

char skip_blanks(Engine& e) {
  const char* buf = e.script.buffer.c_str();
  int32_t p = e.script.pos;
  while (is_blank(buf[p])) ++p;
  e.script.pos = p;
  return buf[p];
}

std::string_view read_token(Engine& e, TokenBuffer& out) {
  skip_blanks(e);
  const char* buf = e.script.buffer.c_str();
  int32_t p = e.script.pos;
  int n = 0;
  for (;;) {
    char c = buf[p];
    char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    // Digits count only after the first byte, so a token never starts with one.
    bool ok = (lower >= 'a' && lower <= 'z') || lower == '_' || (n > 0 && c >= '0' && c <= '9');
    if (!ok) break;
    out.bytes[n++] = lower;
    ++p;
    if (n == 255) {
      e.script.pos = p;
      script_error(e, "命令エラー", "長すぎるトークンです:" + std::string(out.bytes, 255));
    }
  }
  out.bytes[n] = 0;
  out.length = n;
  e.script.pos = p;
  skip_blanks(e);
  return out.view();
}

std::string read_token(Engine& e) {
  TokenBuffer t;
  return std::string(read_token(e, t));
}

}  // namespace kv
