// Decoding of the fast forms (fast_form.h). Each step below follows the reader the command itself
// uses (readers.cpp, expression.cpp, conditions.cpp) and gives up wherever that reader would take a
// path other than a plain literal or `%n`, so the decoded form and the command always agree.
#include "script/fast_form.h"

#include <cstring>
#include <vector>

#include "script/command_table.h"
#include "script/plain_term.h"
#include "script/token.h"

namespace kv {
namespace {

// The fast kind of each command table entry, 0 for commands without one.
std::vector<uint8_t> make_fast_kinds() {
  std::vector<uint8_t> kinds(all_commands().size(), 0);
  const std::pair<const char*, FastKind> names[] = {{"mov", kFastMov}, {"add", kFastAdd}, {"sub", kFastSub},
                                                    {"inc", kFastInc}, {"dec", kFastDec}, {"if", kFastIf},
                                                    {"notif", kFastNotif}};
  for (const auto& [name, kind] : names)
    if (const CommandEntry* c = find_command(name)) kinds[size_t(c - kCommandTable)] = kind;
  return kinds;
}

struct Decoder {
  const char* buf;
  int32_t p;

  void skip_blanks() {
    while (is_blank(buf[p])) ++p;
  }

  // A plain term as read_plain_term reads it, blanks before and behind it passed: a literal of at
  // most nine digits, or `%` and such a literal naming a variable in range.
  bool term(bool& is_var, int32_t& value) {
    skip_blanks();
    int32_t n = 0;
    const int32_t q = scan_plain_literal(buf, p, is_var, n);
    if (q < 0) return false;
    if (is_var && n >= kVarCount) return false;
    value = n;
    p = q;
    skip_blanks();
    return true;
  }

  // A whole number expression that is one plain term (read_number's fast path).
  bool number(bool& is_var, int32_t& value) { return term(is_var, value) && !continues_expression(buf + p); }

  // The `%n` target of the arithmetic commands, n a literal in range (read_num_target).
  bool target(int32_t& n) {
    skip_blanks();
    if (buf[p] != '%') return false;
    ++p;
    bool indirect;
    return term(indirect, n) && !indirect && n < kVarCount;
  }

  // read_comma: a comma, then blanks and line ends.
  bool comma() {
    skip_blanks();
    if (buf[p] != ',') return false;
    ++p;
    while (is_blank(buf[p]) || buf[p] == '\r' || buf[p] == '\n') ++p;
    return true;
  }

  // The comparison operators of a condition (conditions.cpp, read_operator).
  bool compare(uint8_t& op) {
    skip_blanks();
    char c = buf[p], d = buf[p + 1];
    int length = 1;
    switch (c) {
      case '=':
        op = kFastEq;
        if (d == '=') length = 2;
        break;
      case '!':
        if (d != '=') return false;
        op = kFastNe;
        length = 2;
        break;
      case '<':
        if (d == '>') op = kFastNe, length = 2;
        else if (d == '=') op = kFastLe, length = 2;
        else op = kFastLt;
        break;
      case '>':
        if (d == '=') op = kFastGe, length = 2;
        else op = kFastGt;
        break;
      default: return false;
    }
    p += length;
    return true;
  }
};

}  // namespace

bool decode_fast_form(const Engine& e, uint16_t command, int32_t args, FastForm& out) {
  static const std::vector<uint8_t> kinds = make_fast_kinds();
  if (command >= kinds.size() || kinds[command] == 0) return false;
  const ScriptState& s = e.script;
  if (args < 0 || size_t(args) > s.buffer.size()) return false;
  Decoder d{s.buffer.c_str(), args};
  FastForm f;
  f.kind = kinds[command];
  bool b_var = false;
  switch (f.kind) {
    case kFastMov:
    case kFastAdd:
    case kFastSub:
      if (!d.target(f.target) || !d.comma() || !d.number(b_var, f.b)) return false;
      break;
    case kFastInc:
    case kFastDec:
      if (!d.target(f.target)) return false;
      break;
    default: {  // kFastIf, kFastNotif: exactly one numeric comparison, no `&&` behind it
      d.skip_blanks();
      const char c = d.buf[d.p];
      if (c == 'f' || c == 'l' || c == '"' || c == '`' || c == '$') return false;
      bool a_var = false;
      if (!d.number(a_var, f.a) || !d.compare(f.compare) || !d.number(b_var, f.b)) return false;
      d.skip_blanks();
      if (d.buf[d.p] == '&') return false;
      f.a_is_var = a_var;
      // When the condition fails the rest of the line is passed over, up to behind its line feed.
      const char* end = strchrnul(d.buf + d.p, '\n');
      f.else_pos = int32_t(end - d.buf) + (*end == '\n');
    }
  }
  f.b_is_var = b_var;
  f.next_pos = d.p;
  out = f;
  return true;
}

}  // namespace kv
