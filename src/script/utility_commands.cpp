// Conversion and arithmetic commands: itoa, itoa2, atoi, len, mid, split, rnd, rnd2, sin, cos, tan,
// and the date and the time.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "script/utility.h"

namespace kv {
namespace {

constexpr const char* kSyntax = "構文エラー";

// rand(): the classic linear congruential generator with results 0 … 32767.
int32_t next_rand(Engine& e) {
  e.script.rand_state = e.script.rand_state * 214013u + 2531011u;
  return int32_t((e.script.rand_state >> 16) & 0x7FFF);
}

void trig(Engine& e, double (*f)(double), const char* message) {
  int32_t n = read_num_target(e, kSyntax, message);
  read_comma(e);
  int32_t degrees = read_number(e);
  // The factor is 3.1415927 / 180 as a double, not the exact pi / 180.
  double r = std::round(f(double(degrees) * 0.01745329277777778) * 1000.0);
  // tan near 90 degrees leaves the 32-bit range: the value saturates.
  int32_t v = std::isnan(r) ? 0 : r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
  store_num(e, n, v);
}

// The date and time targets: `%` and a variable number read as an expression.
int32_t read_clock_target(Engine& e, const char* message) {
  if (skip_blanks(e) != '%') script_error(e, kSyntax, message);
  ++e.script.pos;
  return checked_var(e, read_number(e));
}

std::tm local_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

int32_t script_atoi(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
  }
  if (negative) return int32_t(-v);
  return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

std::string fullwidth_number(int32_t value) {
  std::string digits = std::to_string(value), out;
  for (char c : digits) {
    if (c == '-') out += "\x81\x7C";
    else out += {'\x82', char(0x4F + (c - '0'))};
  }
  return out;
}

void seed_random(Engine& e, uint32_t seed) { e.script.rand_state = seed; }

std::string mid_text(const CodePage& cp, std::string_view text, int32_t start, int32_t count) {
  // A negative start or count gives an empty result; a count beyond the text takes what is there.
  if (start < 0 || count <= 0) return {};
  if (!cp.utf8()) return size_t(start) < text.size() ? std::string(text.substr(size_t(start), size_t(count))) : std::string();
  // UTF-8: the characters that lie wholly inside [start, start + count) in half cells, so a character
  // is never cut.
  const int64_t end = int64_t(start) + count;
  size_t from = std::string_view::npos, to = text.size();
  int64_t at = 0;
  for (size_t i = 0; i < text.size(); i += cp.char_length(text, i)) {
    const int64_t w = uint8_t(text[i]) < 0x80 ? 1 : 2;
    if (from == std::string_view::npos && at >= start) from = i;
    if (at + w > end) {
      to = i;
      break;
    }
    at += w;
  }
  if (from == std::string_view::npos || from >= to) return {};
  return std::string(text.substr(from, to - from));
}

void cmd_itoa(Engine& e) {
  int32_t n = read_str_target(e, kSyntax, "itoaの第一引数は文字変数です。");
  read_comma(e);
  e.vars.str[size_t(n)] = std::to_string(read_number(e));
}

void cmd_itoa2(Engine& e) {
  int32_t n = read_str_target(e, kSyntax, "itoaの第一引数は文字変数です。");
  read_comma(e);
  e.vars.str[size_t(n)] = e.codepage.engine_text(fullwidth_number(read_number(e)));
}

void cmd_atoi(Engine& e) {
  int32_t n = read_num_target(e, kSyntax, "atoiの第一引数は数字変数です。");
  read_comma(e);
  e.vars.num[size_t(n)] = script_atoi(read_string(e));
}

void cmd_len(Engine& e) {
  int32_t n = read_num_target(e, kSyntax, "lenの第一引数は数字変数です。");
  read_comma(e);
  // Bytes in the double-byte code pages; in UTF-8 the same measure, half cells: a character outside
  // ASCII counts 2, as a double-byte character does, so scripts that step through text work alike.
  e.vars.num[size_t(n)] = int32_t(std::min<size_t>(e.codepage.width(read_string(e)), INT32_MAX));
}

void cmd_mid(Engine& e) {
  int32_t n = read_str_target(e, kSyntax, "midの第一引数は文字変数です。");
  read_comma(e);
  std::string text = read_string(e);
  read_comma(e);
  int32_t start = read_number(e);
  read_comma(e);
  int32_t count = read_number(e);
  // A negative start or count gives an empty result; a count beyond the text takes what is there.
  e.vars.str[size_t(n)] = mid_text(e.codepage, text, start, count);
}

void cmd_split(Engine& e) {
  std::string source = read_string(e);
  read_comma(e);
  const std::string delimiter = read_string(e);
  // One byte; in a UTF-8 game one character of any length.
  const bool one_char = e.codepage.utf8() ? !delimiter.empty() && e.codepage.char_length(delimiter, 0) == delimiter.size()
                                          : delimiter.size() == 1;
  if (!one_char) script_error(e, "エラー", "splitの分割文字は一文字です");
  size_t p = 0;
  bool used_up = false;
  while (read_optional_comma(e)) {
    char c = skip_blanks(e);
    if (c != '$' && c != '%')
      script_error(e, "エラー", "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）");
    ++e.script.pos;
    int32_t n = read_var_number(e);
    std::string piece;
    if (!used_up) {
      size_t q = p;
      while (q < source.size() && source.compare(q, delimiter.size(), delimiter) != 0) q += e.codepage.char_length(source, q);
      piece = source.substr(p, q - p);
      if (q >= source.size()) used_up = true;
      else p = q + delimiter.size();
    }
    if (c == '$') e.vars.str[size_t(n)] = std::move(piece);
    else e.vars.num[size_t(n)] = script_atoi(piece);
  }
}

void cmd_rnd(Engine& e) {
  int32_t n = read_num_target(e, kSyntax, "rndの第一引数は数字変数です。");
  read_comma(e);
  int32_t max = read_number(e);
  // A range of 0 has no value to choose: the result is 0.
  store_num(e, n, max == 0 ? 0 : int32_t(int64_t(next_rand(e)) % max));
}

void cmd_rnd2(Engine& e) {
  int32_t n = read_num_target(e, kSyntax, "rnd2の第一引数は数字変数です。");
  read_comma(e);
  int32_t min = read_number(e);
  read_comma(e);
  int32_t max = read_number(e);
  int64_t range = int64_t(max) - min + 1;
  int64_t r = range == 0 ? 0 : int64_t(next_rand(e)) % range;
  store_num(e, n, int32_t(uint32_t(min) + uint32_t(r)));
}

void cmd_sin(Engine& e) { trig(e, std::sin, "sinの第一引数は数字変数です。"); }
void cmd_cos(Engine& e) { trig(e, std::cos, "cosの第一引数は数字変数です。"); }
void cmd_tan(Engine& e) { trig(e, std::tan, "tanの第一引数は数字変数です。"); }

void cmd_date(Engine& e) {
  int32_t y = read_clock_target(e, "dateの第一引数は数字変数です。");
  read_comma(e);
  int32_t m = read_clock_target(e, "dateの第ニ引数は数字変数です。");
  read_comma(e);
  int32_t d = read_clock_target(e, "dateの第三引数は数字変数です。");
  std::tm tm = local_now();
  e.vars.num[size_t(y)] = (tm.tm_year + 1900) % 100;
  e.vars.num[size_t(m)] = tm.tm_mon + 1;
  e.vars.num[size_t(d)] = tm.tm_mday;
}

void cmd_time(Engine& e) {
  int32_t h = read_clock_target(e, "timeの第一引数は数字変数です。");
  read_comma(e);
  int32_t m = read_clock_target(e, "timeの第ニ引数は数字変数です。");
  read_comma(e);
  int32_t s = read_clock_target(e, "timeの第三引数は数字変数です。");
  std::tm tm = local_now();
  e.vars.num[size_t(h)] = tm.tm_hour;
  e.vars.num[size_t(m)] = tm.tm_min;
  e.vars.num[size_t(s)] = tm.tm_sec;
  apply_bounds(e);
}

void cmd_getversion(Engine& e) {
  int32_t n = read_num_target(e, kSyntax, "getversionの第一引数は数字変数です。");
  store_num(e, n, 282);
}

}  // namespace kv
