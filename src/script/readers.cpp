// Argument readers: number terms, string terms and expressions, labels, commas, and the stores into
// variables that commands share. The number expression itself is in expression.cpp.
#include "script/readers.h"

#include <cstring>

#include "engine/engine.h"
#include "debug/debug_window.h"
#include "script/arrays.h"
#include "script/error_report.h"
#include "script/plain_term.h"
#include "script/token.h"

namespace kv {
namespace {

// Deep enough for any script a person writes; shallow enough for the machine stack under sanitizers.
constexpr int32_t kMaxReaderDepth = 200;

std::string quoted(const Engine& e, std::string_view bytes) { return "\"" + script_text(e, bytes) + "\""; }

int32_t read_digits(Engine& e, bool negative) {
  ScriptState& s = e.script;
  const char* buf = s.buffer.c_str();
  int32_t p = s.pos;
  int32_t start = p;
  // A 19th digit is refused before it is accumulated, so the 64-bit value cannot overflow.
  int64_t value = 0;
  while (buf[p] >= '0' && buf[p] <= '9') {
    if (p - start == 18) {
      s.pos = p + 1;
      script_error(e, "構文エラー", "数字が長すぎます。:" + std::string(buf + start, 19));
    }
    value = value * 10 + (buf[p] - '0');
    ++p;
  }
  while (is_blank(buf[p])) ++p;
  s.pos = p;
  // Up to 18 digits may exceed 32 bits: like the C library's atoi on the original platform, the value
  // saturates at the largest int instead of wrapping.
  int32_t v = value > INT32_MAX ? INT32_MAX : int32_t(value);
  return negative ? -v : v;
}

int32_t read_alias_value(Engine& e) {
  TokenBuffer token;
  std::string_view name = read_token(e, token);
  const auto& index = e.vars.num_alias_index;
  auto it = index.find(name);
  if (name.empty() || it == index.end()) script_error(e, "構文エラー", "数字がくるべきところに数字がありません。");
  int32_t v = e.vars.num_aliases[size_t(it->second)].second;
  if (debug_window_open(e))
    trace_variable(e, "エイリアス" + script_text(e, name) + "へアクセス：値" + std::to_string(v));
  return v;
}

// Reads a string term and appends it to `out` (no copy of variables into temporaries).
void append_string_term(Engine& e, std::string& out);

// Reads the two string terms of a conditional string and appends the first or the second.
void append_choice(Engine& e, std::string& out, bool first) {
  std::string yes, no;
  append_string_term(e, yes);
  append_string_term(e, no);
  out += first ? yes : no;
}

void require_close(Engine& e, char close) {
  if (skip_blanks(e.script) != close)
    script_error(e, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
  ++e.script.pos;
  skip_blanks(e.script);
}

void append_string_term(Engine& e, std::string& out) {
  ScriptState& s = e.script;
  char c = skip_blanks(e.script);
  const char* buf = s.buffer.c_str();
  // A backquote opens and closes a literal as a double quote does (scripts of translated games).
  if (c == '"' || c == '`') {
    int32_t start = s.pos + 1, p = start;
    while (buf[p] != c) {
      if (buf[p] == '\n' || buf[p] == 0) {
        // A literal whose closing quote is missing ends at the line end (published scripts have
        // such lines, e.g. the second string of `versionstr`); the line end then ends the command.
        int32_t end = p;
        if (end > start && buf[end - 1] == '\r') --end;
        out.append(buf + start, size_t(end - start));
        s.pos = p;
        return;
      }
      // A backquote is also the second byte of some double-byte characters (チ is 0x83 0x60).
      const size_t n = c == '`' ? e.codepage.multibyte_length(buf, size_t(p)) : 0;
      p += n ? int32_t(n) : 1;
      if (size_t(p - start) >= kMaxStringBytes) {
        s.pos = p;
        script_error(e, "構文エラー", "文字列が長すぎます。:" + script_text(e, std::string_view(buf + start, size_t(p - start))));
      }
    }
    out.append(buf + start, size_t(p - start));
    s.pos = p + 1;
    skip_blanks(e.script);
    return;
  }
  if (c == '$') {
    ReaderDepth depth(e);
    ++s.pos;
    int32_t n = read_var_number(e);
    skip_blanks(e.script);
    const std::string& v = e.vars.str[size_t(n)];
    if (debug_window_open(e))
      trace_variable(e, "文字列変数$" + std::to_string(n) + "へアクセス：値" + quoted(e, v));
    out += v;
    return;
  }
  if (c == '(') {
    ReaderDepth depth(e);
    ++s.pos;
    std::string name = read_string_term(e);
    require_close(e, ')');
    append_choice(e, out, s.file_log.contains(name, e.codepage));
    return;
  }
  if (c == '[') {
    ReaderDepth depth(e);
    ++s.pos;
    std::string label = read_label(e);
    require_close(e, ']');
    append_choice(e, out, s.label_log.contains(label, e.codepage));
    return;
  }
  TokenBuffer token;
  std::string_view name = read_token(e, token);
  const auto& index = e.vars.str_alias_index;
  auto it = index.find(name);
  if (name.empty() || it == index.end())
    script_error(e, "構文エラー", "文字列が来るべきところに文字列がありません。");
  const std::string& v = e.vars.str_aliases[size_t(it->second)].second;
  if (debug_window_open(e)) trace_variable(e, "エイリアス" + script_text(e, name) + "へアクセス：値" + quoted(e, v));
  out += v;
}

}  // namespace

ReaderDepth::ReaderDepth(Engine& e) : e_(e) {
  if (++e_.script.reader_depth > kMaxReaderDepth) {
    --e_.script.reader_depth;
    script_error(e_, "構文エラー", "式の入れ子が深すぎます。");
  }
}
ReaderDepth::~ReaderDepth() {
  if (e_.script.reader_depth > 0) --e_.script.reader_depth;
}

void trace_variable(Engine& e, const std::string& line) {
  if (debug_window_open(e)) debug_trace_variable(e, line);
}

void bad_var_number(Engine& e, int32_t n) {
  script_error(e, "構文エラー", "変数番号" + std::to_string(n) + "は範囲外です。(0～" + std::to_string(kVarCount - 1) + ")");
}

namespace {

// Every term that is not a plain literal or `%literal`.
[[gnu::noinline]] int32_t read_other_term(Engine& e) {
  ScriptState& s = e.script;
  char c = s.buffer[size_t(s.pos)];
  if (c >= '0' && c <= '9') return read_digits(e, false);
  switch (c) {
    case '%': {
      ReaderDepth depth(e);
      ++s.pos;
      int32_t n = read_var_number(e);
      skip_blanks(e.script);
      int32_t v = e.vars.num[size_t(n)];
      if (debug_window_open(e))
        trace_variable(e, "数字変数%" + std::to_string(n) + "へアクセス：値" + std::to_string(v));
      return v;
    }
    case '?': {
      ReaderDepth depth(e);
      ArrayRef r = read_array_ref(e);
      int32_t v = array_value(e, r);
      if (debug_window_open(e))
        trace_variable(e, "配列変数?" + std::to_string(r.number) + "へアクセス：値" + std::to_string(v));
      return v;
    }
    case '-':
      ++s.pos;
      return read_digits(e, true);
    case '+':
      // Accepted as the start of a term but not consumed: an expression reads it as an operator.
      return 0;
    default:
      return read_alias_value(e);
  }
}

}  // namespace

int32_t read_number_term(Engine& e) {
  ScriptState& s = e.script;
  int32_t p = s.pos;
  const char* buf = s.buffer.c_str();
  while (is_blank(buf[p])) ++p;
  int32_t v;
  if (read_plain_term(e, p, v)) {
    s.pos = p;
    return v;
  }
  s.pos = p;
  return read_other_term(e);
}

std::string read_string_term(Engine& e) {
  std::string v;
  append_string_term(e, v);
  return v;
}

std::string read_string(Engine& e) {
  std::string v;
  append_string_term(e, v);
  while (e.script.buffer[size_t(e.script.pos)] == '+') {
    ++e.script.pos;
    append_string_term(e, v);
  }
  // The result is limited to what a literal may hold; a longer concatenation is cut.
  if (v.size() > kMaxStringBytes) v.resize(kMaxStringBytes);
  return v;
}

std::string read_label(Engine& e) {
  char c = skip_blanks(e.script);
  if (c == '*') {
    ++e.script.pos;
    TokenBuffer token;
    return std::string(read_token(e, token));
  }
  if (c == '"' || c == '`' || c == '$') {
    std::string s = read_string(e);
    if (s.empty() || s[0] != '*')
      script_error(e, "実行時エラー",
                   "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。");
    return s.substr(1);
  }
  script_error(e, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

namespace {

// After a comma that separates arguments the list may go on in the next line: long option lists are
// written one option per line. Blanks and line ends are passed over.
void skip_after_comma(ScriptState& s) {
  const char* buf = s.buffer.c_str();
  int32_t p = s.pos + 1;
  while (is_blank(buf[p]) || buf[p] == '\r' || buf[p] == '\n') ++p;
  s.pos = p;
}

}  // namespace

void read_comma(Engine& e) {
  if (skip_blanks(e.script) != ',') script_error(e, "構文エラー", "コンマが必要なところにコンマが有りません。");
  skip_after_comma(e.script);
}

bool read_optional_comma(Engine& e) {
  if (skip_blanks(e.script) != ',') return false;
  skip_after_comma(e.script);
  return true;
}

NumVarRef read_num_var(Engine& e) {
  char c = skip_blanks(e.script);
  if (c == '?') {
    ArrayRef r = read_array_ref(e);
    return {&array_element(e, r), -1};
  }
  if (c != '%') script_error(e, "構文エラー", "数値変数が来るべきところに数値変数がありません。");
  ++e.script.pos;
  int32_t n = read_var_number(e);
  return {&e.vars.num[size_t(n)], n};
}

int32_t read_str_var(Engine& e) {
  return read_str_target(e, "構文エラー", "文字列変数が来るべきところに文字列変数がありません。");
}

int32_t read_num_target(Engine& e, std::string_view title, std::string_view message) {
  if (skip_blanks(e.script) != '%') script_error(e, title, message);
  ++e.script.pos;
  return read_var_number(e);
}

int32_t read_str_target(Engine& e, std::string_view title, std::string_view message) {
  if (skip_blanks(e.script) != '$') script_error(e, title, message);
  ++e.script.pos;
  return read_var_number(e);
}

void set_num_var(Engine& e, const NumVarRef& ref, int32_t value) {
  *ref.slot = value;
  if (ref.var < 0) note_array_write(e, ref.slot);
  // Array elements have no bounds; a variable store applies the bounds of every variable.
  if (ref.var >= 0) apply_bounds(e);
}

void store_num(Engine& e, int32_t n, int32_t value) {
  e.vars.num[size_t(checked_var(e, n))] = value;
  if (!e.vars.bounded.empty()) apply_bounds(e);
}

void apply_bounds(Engine& e) {
  VarState& v = e.vars;
  for (int32_t i : v.bounded) {
    size_t k = size_t(i);
    if (v.upper[k] == -1) continue;
    if (v.num[k] > v.upper[k]) v.num[k] = v.upper[k];
    if (v.num[k] < v.lower[k]) v.num[k] = v.lower[k];
  }
}

void rebuild_bounded_list(Engine& e) {
  VarState& v = e.vars;
  v.bounded.clear();
  for (int i = 0; i < kVarCount; ++i)
    if (v.upper[size_t(i)] != -1) v.bounded.push_back(i);
}

void set_str_var(Engine& e, int32_t n, std::string value) { e.vars.str[size_t(checked_var(e, n))] = std::move(value); }

}  // namespace kv
