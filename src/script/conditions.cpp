// Conditions: `if`, `notif` and `cmp`.
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

enum class Compare { Eq, Ne, Gt, Ge, Lt, Le };

[[noreturn]] void bad_condition(Engine& e) { script_error(e, "エラー", "if条件式が間違っています。"); }

Compare read_operator(Engine& e) {
  ScriptState& s = e.script;
  skip_blanks(e.script);
  const char* buf = s.buffer.c_str();
  // Two bytes are looked at so the operator's length can be chosen: "<=5" gives Le with length 2,
  // "<5" gives Lt with length 1, and both "=" and "==" give Eq.
  char c = buf[s.pos], d = buf[s.pos + 1];
  Compare op;
  int length = 1;
  switch (c) {
    case '=':
      op = Compare::Eq;
      if (d == '=') length = 2;
      break;
    // A '!' is only accepted as part of "!=".
    case '!':
      if (d != '=') bad_condition(e);
      op = Compare::Ne;
      length = 2;
      break;
    case '<':
      if (d == '>') op = Compare::Ne, length = 2;
      else if (d == '=') op = Compare::Le, length = 2;
      else op = Compare::Lt;
      break;
    case '>':
      if (d == '=') op = Compare::Ge, length = 2;
      else op = Compare::Gt;
      break;
    default: bad_condition(e);
  }
  s.pos += length;
  return op;
}

// `order` is negative, zero or positive as the left side is less than, equal to or greater than
// the right.
bool holds(Compare op, int order) {
  switch (op) {
    case Compare::Eq: return order == 0;
    case Compare::Ne: return order != 0;
    case Compare::Gt: return order > 0;
    case Compare::Ge: return order >= 0;
    case Compare::Lt: return order < 0;
    case Compare::Le: return order <= 0;
  }
  return false;
}

// A condition on files, labels or strings.
[[gnu::noinline]] bool read_other_condition(Engine& e, char c) {
  ScriptState& s = e.script;
  // A condition starting with 'f' or 'l' must be the whole token `fchk` or `lchk`; any other token
  // there is a bad condition.
  if (c == 'f' || c == 'l') {
    TokenBuffer token;
    std::string_view name = read_token(e, token);
    bool file = c == 'f';
    if (name != (file ? "fchk" : "lchk")) bad_condition(e);
    if (s.define_mode)
      script_error(e, "エラー", file ? "fchk条件式は、定義ブロックでは使えません。" : "lchk条件式は、定義ブロックでは使えません。");
    if (file) return s.file_log.contains(read_string(e), e.codepage);
    return s.label_log.contains(read_label(e), e.codepage);
  }
  std::string left = read_string(e);
  Compare op = read_operator(e);
  std::string right = read_string(e);
  // The comparison is byte-wise, so "B" is less than "a"; only its sign is used.
  int order = left.compare(right);  // byte-wise, unsigned
  return holds(op, order);
}

bool read_condition(Engine& e) {
  char c = skip_blanks(e.script);
  // A leading 'f', 'l', quote, backquote or '$' selects a file, label or string condition;
  // anything else is read as a numeric comparison.
  if (c == 'f' || c == 'l' || c == '"' || c == '`' || c == '$') return read_other_condition(e, c);
  int32_t left = read_number(e);
  Compare op = read_operator(e);
  int32_t right = read_number(e);
  return holds(op, left < right ? -1 : left > right ? 1 : 0);
}

// Moves past the line feed that ends the line (or to the end of the script).
void skip_line(Engine& e) {
  ScriptState& s = e.script;
  const char* buf = s.buffer.c_str();
  // With no line feed left, `strchrnul` stops at the terminating NUL and the position stays there;
  // otherwise the line feed is passed over too.
  const char* end = strchrnul(buf + s.pos, '\n');
  s.pos = int32_t(end - buf) + (*end == '\n');
}

// Runs the condition list; `wanted` is the value each condition needs for the line to run.
void run_conditions(Engine& e, bool wanted) {
  ScriptState& s = e.script;
  for (;;) {
    bool value = read_condition(e);
    skip_blanks(e.script);
    // Both '&' and '&&' join conditions. At the first condition without the wanted value, the rest
    // of the line is skipped unread, so in `if %1==1 && %2==2 goto *a` with %1 equal to 0 the
    // second condition is never read.
    if (s.buffer[size_t(s.pos)] == '&') {
      ++s.pos;
      if (s.buffer[size_t(s.pos)] == '&') ++s.pos;
      if (value != wanted) return skip_line(e);
      continue;
    }
    if (value != wanted) skip_line(e);
    return;
  }
}

}  // namespace

// The line runs only when every condition holds.
void cmd_if(Engine& e) { run_conditions(e, true); }

// The line runs only when every condition fails.
void cmd_notif(Engine& e) { run_conditions(e, false); }

void cmd_cmp(Engine& e) {
  int32_t n = read_num_target(e, "構文エラー", "cmpの第一引数は数字変数です。");
  read_comma(e);
  std::string a = read_string(e);
  read_comma(e);
  std::string b = read_string(e);
  int order = a.compare(b);
  // The byte-wise order is stored as -1, 0 or 1.
  e.vars.num[size_t(n)] = order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace kv
