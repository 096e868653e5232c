#include "script/readers.h"

#include <cstdlib>

#include "app/engine.h"
#include "script/error_report.h"
#include "script/token.h"

namespace kv {
namespace {

int32_t checked_var(Engine& e, int32_t n) {
  if (n < 0 || n >= kVarCount)
    script_error(e, "構文エラー", "変数番号" + std::to_string(n) + "は範囲外です。(0～4095)");
  return n;
}

}  // namespace

int32_t read_number_term(Engine& e) {
  char c = skip_blanks(e);
  const char* buf = e.script.buffer.c_str();
  if (c == '%') {
    ++e.script.pos;
    int32_t n = checked_var(e, read_number_term(e));
    skip_blanks(e);
    return e.vars.num[size_t(n)];
  }
  bool negative = false;
  if (c == '-') {
    negative = true;
    ++e.script.pos;
  } else if (c == '+') {
    return 0;
  } else if (!(c >= '0' && c <= '9')) {
    script_error(e, "構文エラー", "数字がくるべきところに数字がありません。");
  }
  std::string digits;
  while (buf[e.script.pos] >= '0' && buf[e.script.pos] <= '9') {
    digits += buf[e.script.pos++];
    if (digits.size() >= 19) script_error(e, "構文エラー", "数字が長すぎます。:" + digits);
  }
  skip_blanks(e);
  int32_t v = int32_t(std::atoll(digits.c_str()));
  return negative ? int32_t(0u - uint32_t(v)) : v;
}

int32_t read_number(Engine& e) { return read_number_term(e); }

std::string read_string_term(Engine& e) {
  char c = skip_blanks(e);
  const char* buf = e.script.buffer.c_str();
  if (c == '"') {
    int32_t p = e.script.pos + 1;
    std::string v;
    while (buf[p] != '"') {
      if (buf[p] == '\n' || buf[p] == 0) {
        e.script.pos = p;
        script_error(e, "構文エラー", "文字列中に改行が有ります。");
      }
      v += buf[p++];
      if (v.size() >= 2047) {
        e.script.pos = p;
        script_error(e, "構文エラー", "文字列が長すぎます。:" + script_text(e, v));
      }
    }
    e.script.pos = p + 1;
    skip_blanks(e);
    return v;
  }
  if (c == '$') {
    ++e.script.pos;
    int32_t n = checked_var(e, read_number_term(e));
    skip_blanks(e);
    return e.vars.str[size_t(n)];
  }
  script_error(e, "構文エラー", "文字列が来るべきところに文字列がありません。");
}

std::string read_string(Engine& e) {
  std::string v = read_string_term(e);
  while (e.script.buffer[size_t(e.script.pos)] == '+') {
    ++e.script.pos;
    v += read_string_term(e);
  }
  if (v.size() > 2047) v.resize(2047);
  return v;
}

std::string read_label(Engine& e) {
  char c = skip_blanks(e);
  if (c == '*') {
    ++e.script.pos;
    return read_token(e);
  }
  if (c == '"' || c == '$') {
    std::string s = read_string(e);
    if (s.empty() || s[0] != '*')
      script_error(e, "実行時エラー",
                   "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。");
    return s.substr(1);
  }
  script_error(e, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

void read_comma(Engine& e) {
  if (skip_blanks(e) != ',') script_error(e, "構文エラー", "コンマが必要なところにコンマが有りません。");
  ++e.script.pos;
  skip_blanks(e);
}

bool read_optional_comma(Engine& e) {
  if (skip_blanks(e) != ',') return false;
  ++e.script.pos;
  skip_blanks(e);
  return true;
}

NumVarRef read_num_var(Engine& e) {
  if (skip_blanks(e) != '%') script_error(e, "構文エラー", "数値変数が来るべきところに数値変数がありません。");
  ++e.script.pos;
  int32_t n = checked_var(e, read_number_term(e));
  return {&e.vars.num[size_t(n)], n};
}

int32_t read_str_var(Engine& e) {
  if (skip_blanks(e) != '$') script_error(e, "構文エラー", "文字列変数が来るべきところに文字列変数がありません。");
  ++e.script.pos;
  return checked_var(e, read_number_term(e));
}

void set_num_var(Engine& e, const NumVarRef& ref, int32_t value) {
  if (ref.var >= 0) {
    int32_t lo = e.vars.lower[size_t(ref.var)], hi = e.vars.upper[size_t(ref.var)];
    if (!(lo == -1 && hi == -1)) {
      if (value < lo) value = lo;
      if (value > hi) value = hi;
    }
  }
  *ref.slot = value;
}

void set_str_var(Engine& e, int32_t n, std::string value) { e.vars.str[size_t(checked_var(e, n))] = std::move(value); }

}  // namespace kv
