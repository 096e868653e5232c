// Argument readers: every command reads its arguments through these, in order, with read_comma()
// between them. Each skips the blanks before its argument and the blanks after it.
#pragma once
#include <cstdint>
#include <string>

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

// Destinations of commands that store a result.
struct NumVarRef {
  int32_t* slot = nullptr;
  int32_t var = -1;  // numeric variable number, -1 for an array element
};
NumVarRef read_num_var(Engine& e);  // %n or ?n[i]...
int32_t read_str_var(Engine& e);    // $n: the string variable number
void set_num_var(Engine& e, const NumVarRef& ref, int32_t value);  // applies `intlimit`
void set_str_var(Engine& e, int32_t n, std::string value);

}  // namespace kv
