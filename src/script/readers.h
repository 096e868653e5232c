// Argument readers: every command reads its arguments through these, in order, with read_comma()
// between them. Each skips the blanks before its argument and the blanks after it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "script/variables.h"

namespace kv {

struct Engine;

int32_t read_number_term(Engine& e);
int32_t read_number(Engine& e);  // number expression
std::string read_string_term(Engine& e);
std::string read_string(Engine& e);  // string expression: terms joined with '+'
std::string read_label(Engine& e);   // without '*'
void read_comma(Engine& e);
// True (and the comma consumed) when a comma follows: for optional trailing arguments.
bool read_optional_comma(Engine& e);

// Longest string a literal or a string expression may hold.
constexpr size_t kMaxStringBytes = 2047;

// Destinations of commands that store a result.
struct NumVarRef {
  int32_t* slot = nullptr;
  int32_t var = -1;  // numeric variable number, -1 for an array element
};
NumVarRef read_num_var(Engine& e);  // %n or ?n[i]...
int32_t read_str_var(Engine& e);    // $n: the string variable number
void set_num_var(Engine& e, const NumVarRef& ref, int32_t value);  // applies `intlimit`
void set_str_var(Engine& e, int32_t n, std::string value);

// A variable number as a number term, refused outside 0 … 4095.
inline int32_t read_var_number(Engine& e);
// A `%n` target: the byte must be '%', otherwise the script error (title, message); returns n.
int32_t read_num_target(Engine& e, std::string_view title, std::string_view message);
// A `$n` target, likewise.
int32_t read_str_target(Engine& e, std::string_view title, std::string_view message);
// Stores into numeric variable n and applies the bounds of every variable.
void store_num(Engine& e, int32_t n, int32_t value);
// The `intlimit` bounds: every bounded variable above its upper bound becomes the upper bound, then
// below its lower bound the lower bound.
void apply_bounds(Engine& e);
// Recomputes the list of bounded variables after the bound tables changed.
void rebuild_bounded_list(Engine& e);

// The variable number after '%' or '$' refused outside the tables.
[[noreturn]] void bad_var_number(Engine& e, int32_t n);
inline int32_t checked_var(Engine& e, int32_t n) {
  if (uint32_t(n) >= uint32_t(kVarCount)) bad_var_number(e, n);
  return n;
}
inline int32_t read_var_number(Engine& e) { return checked_var(e, read_number_term(e)); }
// Writes a line to the debug window's variable trace when it is open.
void trace_variable(Engine& e, const std::string& line);

// Readers call each other recursively (%%%5, ?1[?2[0]], parentheses); this guard bounds the nesting
// so that hostile input ends in a script error instead of exhausting the machine stack.
class ReaderDepth {
 public:
  explicit ReaderDepth(Engine& e);
  ~ReaderDepth();
  ReaderDepth(const ReaderDepth&) = delete;
  ReaderDepth& operator=(const ReaderDepth&) = delete;

 private:
  Engine& e_;
};

}  // namespace kv

namespace kv {

// Colours: 0xRRGGBB from six hex digits, from "#rrggbb", or from a `#rrggbb` literal written in place
// in the arguments (a malformed one is a script error).
bool parse_hex6(std::string_view s, int32_t* out);
bool parse_colour(std::string_view text, int32_t* rgb);
int32_t read_colour(Engine& e);
// 0xRRGGBB as a colour reference 0x00BBGGRR.
inline uint32_t rgb_to_colorref(int32_t rgb) {
  return uint32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

}  // namespace kv
