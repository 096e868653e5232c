// The fast path of the number readers. Almost every numeric argument is a short decimal literal or
// `%` followed by one; reading those inline, without the general term and expression readers, is what
// keeps a busy script loop cheap. Anything else falls through to the full readers, which give the same
// values and errors.
#pragma once
#include <array>
#include <cstdint>

#include "engine/engine.h"
#include "debug/debug_window.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Scans the plain literal at `q`: optionally `%`, then at most nine digits with no tenth behind them
// (so the value never needs saturating). Returns the position behind it, or -1 when `q` holds no
// plain literal; sets `is_var` and `n`.
inline int32_t scan_plain_literal(const char* buf, int32_t q, bool& is_var, int32_t& n) {
  is_var = buf[q] == '%';
  q += is_var;
  if (!is_digit(buf[q])) return -1;
  const int32_t start = q;
  n = 0;
  do {
    n = n * 10 + (buf[q] - '0');
    ++q;
  } while (is_digit(buf[q]) && q - start < 9);
  return is_digit(buf[q]) ? -1 : q;
}

// Reads a plain term at `p` (blanks before it already passed): a decimal literal of at most nine
// digits (no saturation needed), or `%` and such a literal naming a variable (checked), while no
// variable trace is open. On success sets `value`, moves `p` past the term and the blanks behind it
// and returns true; otherwise returns false with `p` unchanged.
inline bool read_plain_term(Engine& e, int32_t& p, int32_t& value) {
  const char* buf = e.script.buffer.c_str();
  bool var = false;
  int32_t n = 0;
  int32_t q = scan_plain_literal(buf, p, var, n);
  if (q < 0) return false;
  if (var) {
    if (debug_window_open(e)) return false;
    value = e.vars.num[size_t(checked_var(e, n))];
  } else {
    value = n;
  }
  while (is_blank(buf[q])) ++q;
  p = q;
  return true;
}

// "mod" in either case followed by a space, tab or line feed.
inline bool is_mod_operator(const char* p) {
  return (p[0] | 0x20) == 'm' && (p[1] | 0x20) == 'o' && (p[2] | 0x20) == 'd' &&
         (p[3] == ' ' || p[3] == '\t' || p[3] == '\n');
}

// Whether the byte after a term continues a number expression: 1 always, 2 when "mod" follows.
constexpr std::array<uint8_t, 256> make_expression_continuations() {
  std::array<uint8_t, 256> k{};
  for (unsigned char c : {'(', ')', '*', '+', '/', '-'}) k[c] = 1;
  k['m'] = k['M'] = 2;
  return k;
}
inline constexpr std::array<uint8_t, 256> kContinuesExpression = make_expression_continuations();

inline bool continues_expression(const char* q) {
  uint8_t k = kContinuesExpression[(unsigned char)q[0]];
  return k == 1 || (k == 2 && is_mod_operator(q));
}

}  // namespace kv
