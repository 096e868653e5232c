// Assignment and arithmetic commands, bounds, arrays and aliases.
#include <string>

#include "engine/engine.h"
#include "script/arrays.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

// Implements the script commands that assign and compute on numeric and string variables, fill
// arrays, set bounds and define aliases. Each command reads its arguments at the script position
// in order: target, comma, value. Numeric results are stored through store_num, except in mov_n,
// which writes directly and calls apply_bounds after each value. Arithmetic is done in uint32_t,
// so results wrap modulo 2^32. Each alias is appended to a vector and indexed by name in a map
// that holds its vector position.
constexpr const char* kSyntax = "構文エラー";

// Adds in unsigned arithmetic so overflow wraps rather than being undefined: 2147483647 + 1 gives
// -2147483648.
int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// `%n, expr` of the arithmetic commands: returns n and the value.
std::pair<int32_t, int32_t> read_target_and_value(Engine& e, const char* message) {
  int32_t n = read_num_target(e, kSyntax, message);
  read_comma(e);
  return {n, read_number(e)};
}

// Fills count consecutive variables starting at n. For example, mov3 %10,1,2,3 sets %10, %11 and
// %12. Each index passes through checked_var, so a run past the last variable fails at the
// variable it reaches, after the earlier ones are already written.
void mov_n(Engine& e, int count, const char* message) {
  int32_t n = read_num_target(e, kSyntax, message);
  for (int i = 0; i < count; ++i) {
    read_comma(e);
    int32_t v = read_number(e);
    e.vars.num[size_t(checked_var(e, n + i))] = v;
    apply_bounds(e);
  }
}

// The table size is checked before the name is read, so a full table is refused at its
// kMaxAliases-th definition whatever the name.
void define_alias_name(Engine& e, TokenBuffer& token, size_t count, const char* too_many) {
  if (count >= size_t(kMaxAliases)) script_error(e, "エラー", too_many);
  read_token(e, token);
  // An empty name would match every place where a name is read; it is refused.
  if (token.length == 0) script_error(e, kSyntax, "エイリアス名がありません。");
}

}  // namespace

void cmd_mov(Engine& e) {
  char c = skip_blanks(e.script);
  if (c == '%') {
    ++e.script.pos;
    int32_t n = read_var_number(e);
    read_comma(e);
    store_num(e, n, read_number(e));
  } else if (c == '$') {
    ++e.script.pos;
    int32_t n = read_var_number(e);
    read_comma(e);
    e.vars.str[size_t(n)] = read_string(e);
  } else if (c == '?') {
    ArrayRef r = read_array_ref(e);
    array_element(e, r);  // the reference is checked before the value is read
    read_comma(e);
    int32_t v = read_number(e);
    array_element(e, r) = v;
  } else {
    script_error(e, kSyntax, "movの第一引数は数字／文字変数／配列です。");
  }
}

void cmd_mov3(Engine& e) { mov_n(e, 3, "mov3の第一引数は数字変数です。"); }
void cmd_mov4(Engine& e) { mov_n(e, 4, "mov4の第一引数は数字変数です。"); }
void cmd_mov5(Engine& e) { mov_n(e, 5, "mov5の第一引数は数字変数です。"); }
void cmd_mov6(Engine& e) { mov_n(e, 6, "mov6の第一引数は数字変数です。"); }
void cmd_mov7(Engine& e) { mov_n(e, 7, "mov7の第一引数は数字変数です。"); }
void cmd_mov8(Engine& e) { mov_n(e, 8, "mov8の第一引数は数字変数です。"); }
void cmd_mov9(Engine& e) { mov_n(e, 9, "mov9の第一引数は数字変数です。"); }
void cmd_mov10(Engine& e) { mov_n(e, 10, "mov10の第一引数は数字変数です。"); }

void cmd_movl(Engine& e) {
  if (skip_blanks(e.script) != '?') script_error(e, "エラー", "movlの第一引数は?数字です。");
  ArrayRef r = read_array_ref(e);
  size_t first = 0;
  ArrayVar& a = array_row(e, r, &first);
  int32_t number = a.number;
  // The row length is the last dimension's largest index plus one, so a last dimension whose
  // largest index is 9 takes 10 values, starting at element first.
  int32_t row = a.largest[size_t(a.dims - 1)] + 1;
  for (int32_t i = 0; i < row; ++i) {
    read_comma(e);
    int32_t v = read_number(e);
    // Each element is written through find_array by number; the reference a is used only for the
    // row's size and number.
    find_array(e, number)->data[first + size_t(i)] = v;
  }
}

void cmd_add(Engine& e) {
  char c = skip_blanks(e.script);
  if (c == '$') {
    ++e.script.pos;
    int32_t n = read_var_number(e);
    read_comma(e);
    e.vars.str[size_t(n)] += read_string(e);
    return;
  }
  if (c != '%') script_error(e, kSyntax, "addの第一引数は数字／文字変数です。");
  ++e.script.pos;
  int32_t n = read_var_number(e);
  read_comma(e);
  int32_t v = read_number(e);
  // The current value is read before the store, so add %5,3 turns 4 into 7, wrapping at the 32-bit
  // limits.
  store_num(e, n, wrap_add(e.vars.num[size_t(n)], v));
}

void cmd_sub(Engine& e) {
  auto [n, v] = read_target_and_value(e, "subの第一引数は数字変数です。");
  // Subtraction and multiplication wrap modulo 2^32 the same way: 3 * 2147483647 gives 2147483645.
  store_num(e, n, int32_t(uint32_t(e.vars.num[size_t(n)]) - uint32_t(v)));
}

void cmd_mul(Engine& e) {
  auto [n, v] = read_target_and_value(e, "mulの第一引数は数字変数です。");
  store_num(e, n, int32_t(uint32_t(e.vars.num[size_t(n)]) * uint32_t(v)));
}

void cmd_div(Engine& e) {
  auto [n, v] = read_target_and_value(e, "divの第一引数は数字変数です。");
  if (v == 0) script_error(e, "０除算エラー", "０で除算しました。");
  int32_t a = e.vars.num[size_t(n)];
  // -2147483648 / -1 wraps to -2147483648 (the quotient does not fit 32 bits).
  store_num(e, n, v == -1 ? int32_t(0u - uint32_t(a)) : a / v);
}

void cmd_mod(Engine& e) {
  auto [n, v] = read_target_and_value(e, "modの第一引数は数字変数です。");
  if (v == 0) script_error(e, "０除算エラー", "０で剰余演算しました。");
  int32_t a = e.vars.num[size_t(n)];
  // Any value modulo -1 is 0. That case is answered without dividing because -2147483648 % -1
  // overflows in C++.
  store_num(e, n, v == -1 ? 0 : a % v);
}

void cmd_inc(Engine& e) {
  int32_t n = read_num_target(e, kSyntax, "incの引数は数字変数です。");
  store_num(e, n, wrap_add(e.vars.num[size_t(n)], 1));
}

void cmd_dec(Engine& e) {
  int32_t n = read_num_target(e, kSyntax, "decの引数は数字変数です。");
  store_num(e, n, wrap_add(e.vars.num[size_t(n)], -1));
}

void cmd_intlimit(Engine& e) {
  int32_t n = read_var_number(e);
  read_comma(e);
  int32_t lo = read_number(e);
  read_comma(e);
  int32_t hi = read_number(e);
  // The new bounds are stored without being applied to the variable's current value. The bounded
  // list is rebuilt right after, so it matches lower and upper again.
  e.vars.lower[size_t(n)] = lo;
  e.vars.upper[size_t(n)] = hi;
  rebuild_bounded_list(e);
}

void cmd_dim(Engine& e) {
  if (skip_blanks(e.script) != '?') script_error(e, "エラー", "Dim文の第一引数は~数字です。");
  declare_array(e, read_array_ref(e));
}

void cmd_numalias(Engine& e) {
  VarState& v = e.vars;
  TokenBuffer token;
  define_alias_name(e, token, v.num_aliases.size(), "数字エイリアスが多すぎます。");
  // A duplicate name is refused before the value is read. The first definition always keeps its
  // value.
  if (v.num_alias_index.count(token.view()))
    script_error(e, "エラー", "数字エイリアス" + script_text(e, token.view()) + "が二重定義されています。");
  read_comma(e);
  int32_t value = read_number(e);
  // The index recorded is the position the alias is about to take in the vector. The map entry is
  // made before emplace_back grows the vector.
  v.num_alias_index.emplace(std::string(token.view()), int32_t(v.num_aliases.size()));
  v.num_aliases.emplace_back(std::string(token.view()), value);
}

void cmd_stralias(Engine& e) {
  VarState& v = e.vars;
  TokenBuffer token;
  define_alias_name(e, token, v.str_aliases.size(), "文字列エイリアスが多すぎます。");
  if (v.str_alias_index.count(token.view()))
    script_error(e, "エラー", "文字列エイリアス" + script_text(e, token.view()) + "が二重定義されています。");
  read_comma(e);
  std::string value = read_string(e);
  v.str_alias_index.emplace(std::string(token.view()), int32_t(v.str_aliases.size()));
  v.str_aliases.emplace_back(std::string(token.view()), std::move(value));
}

}  // namespace kv
