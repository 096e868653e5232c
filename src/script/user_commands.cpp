// User-defined commands: `defsub`, and `getparam` and `gettag`, which read the caller's arguments and
// the name tag through the call frame on top of the stack.
#include <algorithm>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/run_loop.h"
#include "script/token.h"

namespace kv {
namespace {

// The position of the caller's arguments: the top entry of the call stack.
int32_t& caller_position(Engine& e, const char* command) {
  ScriptState& s = e.script;
  if (s.depth == 0 || s.stack[size_t(s.depth - 1)] < 0 ||
      s.stack[size_t(s.depth - 1)] >= int32_t(s.buffer.size()))
    script_error(e, "スタックエラー", std::string(command) + "がサブルーチンの外で使われました。");
  return s.stack[size_t(s.depth - 1)];
}

// Runs `read` with the script position at the caller's argument position, and keeps where it ended.
template <class F>
void at_caller(Engine& e, int32_t& caller, F&& read) {
  int32_t own = e.script.pos;
  e.script.pos = caller;
  read();
  caller = e.script.pos;
  e.script.pos = own;
}

// A numeric field of a name tag, read as a number term where it stands in the script (a literal, a
// numeric alias, `%n`, `?n[i]`); an empty field is 0.
int32_t field_number(Engine& e, int32_t field_pos, const std::string& field) {
  if (field.find_first_not_of(" \t") == std::string::npos) return 0;
  int32_t own = e.script.pos;
  e.script.pos = field_pos;
  int32_t v = read_number_term(e);
  e.script.pos = own;
  return v;
}

}  // namespace

void cmd_defsub(Engine& e) {
  TokenBuffer token;
  std::string_view name = read_token(e, token);
  if (!name.empty() && name[0] == '_') script_error(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  ScriptState& s = e.script;
  std::string n(name);
  if (s.user_command_set.insert(n).second) s.user_commands.push_back(n);
  // Cached command lookups may name a built-in that this definition now shadows.
  s.command_cache.clear();
}

void cmd_getparam(Engine& e) {
  ScriptState& s = e.script;
  int32_t caller = caller_position(e, "getparam");
  for (;;) {
    char c = skip_blanks(e);
    if (c == '%') {
      ++s.pos;
      int32_t n = read_var_number(e);
      int32_t v = 0;
      at_caller(e, caller, [&] { v = read_number(e); });
      store_num(e, n, v);
    } else if (c == '$') {
      ++s.pos;
      int32_t n = read_var_number(e);
      std::string v;
      at_caller(e, caller, [&] { v = skip_blanks(e) == '*' ? "*" + read_label(e) : read_string(e); });
      e.vars.str[size_t(n)] = std::move(v);
    } else if (c == 'i' || c == 's') {
      ++s.pos;
      int32_t n = read_num_target(e, "エラー", "getparam指定が間違っています。");
      char want = c == 'i' ? '%' : '$';
      int32_t v = 0;
      at_caller(e, caller, [&] {
        if (skip_blanks(e) != want)
          script_error(e, "エラー", c == 'i' ? "数字変数があるべきところで数字変数がありません"
                                           : "文字変数があるべきところで数字変数がありません");
        ++s.pos;
        v = read_var_number(e);
      });
      store_num(e, n, v);
    } else {
      script_error(e, "エラー", "getparam指定が間違っています。");
    }
    if (!read_optional_comma(e)) break;
    at_caller(e, caller, [&] { read_comma(e); });
  }
  caller_position(e, "getparam") = caller;
}

void cmd_gettag(Engine& e) {
  ScriptState& s = e.script;
  int32_t& top = caller_position(e, "gettag");
  const char* buf = s.buffer.c_str();
  bool in_tag = buf[top] == '[';
  int32_t p = top + 1;
  if (in_tag) p += extra_tag_brackets(e, top);  // "[[name]]", the form 【name】 becomes
  bool closed = false;  // the tag's ']' was reached
  for (;;) {
    char c = skip_blanks(e);
    if (c != '$' && c != '%') script_error(e, "エラー", "gettag指定が間違っています。");
    ++s.pos;
    int32_t n = read_var_number(e);
    std::string field;
    int32_t field_pos = p;
    if (in_tag && !closed) {
      // A field ends at '/', ']', the end of the line or of the buffer; double-byte characters are
      // taken whole, so a trail byte never ends a field.
      while (buf[p] != 0 && buf[p] != '/' && buf[p] != ']' && buf[p] != '\n') {
        const size_t n = std::max<size_t>(1, e.codepage.multibyte_length(buf, size_t(p)));
        field.append(buf + p, n);
        p += int32_t(n);
      }
      if (buf[p] == '/') ++p;
      else closed = true;
    }
    if (c == '$') e.vars.str[size_t(n)] = std::move(field);
    else store_num(e, n, field_number(e, field_pos, field));
    if (!read_optional_comma(e)) break;
  }
  if (in_tag) {
    // Read the remaining fields to find the tag's end, then step behind it and any further ']'.
    while (buf[p] != 0 && buf[p] != ']' && buf[p] != '\n') {
      p += int32_t(std::max<size_t>(1, e.codepage.multibyte_length(buf, size_t(p))));
    }
    if (buf[p] == ']') {
      while (buf[p] == ']') ++p;
      caller_position(e, "gettag") = p;
      s.name_tag_hook_pos = -1;  // the hook took the tag: its return continues behind it
    }
  }
}

}  // namespace kv
