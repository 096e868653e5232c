// Numeric and string variables with their limits, arrays and aliases.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/array_elements.h"

namespace kv {

// Numeric and string variables are numbered 0 … 65535. Long scripts use numbers above 4095; the files
// keep their layout for the first 4096: the save file holds the variables below the border (at most
// 4096), the global file those from the border to 4095 and then, only when a variable from 4096 up
// holds something, every variable from 4096 to the last one in use. Variables from 4096 up are
// therefore always global.
constexpr int kVarCount = 65536;
constexpr int kFileVarCount = 4096;  // the variables the file layouts were made for
constexpr int kMaxAliases = 10000;
constexpr int kMaxArrayDims = 19;
// Declared arrays live in a fixed table; a declaration beyond it is refused.
constexpr int kMaxArrays = 1000;
// Elements of one array: a declaration asking for more is refused rather than exhausting memory.
constexpr int64_t kMaxArrayElements = int64_t(1) << 24;

struct ArrayVar {
  int32_t number = 0;  // written ?number
  int dims = 0;        // 1 … 19
  std::array<int32_t, kMaxArrayDims> largest{};  // the largest index of each dimension
  ArrayElements data;                            // row-major: the last index varies fastest
};

// Name lookup by string_view without building a std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct NameEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <class T>
using NameMap = std::unordered_map<std::string, T, NameHash, NameEq>;

// One value per variable number, on the heap (the tables are too large for an engine on the stack).
template <class T>
struct VarTable : std::vector<T> {
  VarTable() : std::vector<T>(size_t(kVarCount)) {}
  void fill(const T& v) { std::fill(this->begin(), this->end(), v); }
};

struct VarState {
  VarTable<int32_t> num;
  VarTable<std::string> str;
  // `intlimit`: an upper bound of -1 means no limit.
  VarTable<int32_t> lower;
  VarTable<int32_t> upper;
  // The variables whose upper bound is not -1, kept so that applying the bounds after a store does
  // not walk every variable. Rebuilt by rebuild_bounded_list() whenever the bounds change.
  std::vector<int32_t> bounded;
  int32_t border = 200;  // first global variable

  std::vector<ArrayVar> arrays;  // in order of declaration

  // Aliases in order of definition; the maps index them by name.
  std::vector<std::pair<std::string, int32_t>> num_aliases;
  std::vector<std::pair<std::string, std::string>> str_aliases;
  NameMap<int32_t> num_alias_index;
  NameMap<int32_t> str_alias_index;
};

}  // namespace kv
