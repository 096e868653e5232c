// Numeric and string variables with their limits, arrays and aliases.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

constexpr int kVarCount = 4096;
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
  std::vector<int32_t> data;                     // row-major: the last index varies fastest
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

struct VarState {
  std::array<int32_t, kVarCount> num{};
  std::array<std::string, kVarCount> str;
  // `intlimit`: an upper bound of -1 means no limit.
  std::array<int32_t, kVarCount> lower{};
  std::array<int32_t, kVarCount> upper{};
  // The variables whose upper bound is not -1, kept so that applying the bounds after a store does
  // not walk all 4096 variables. Rebuilt by rebuild_bounded_list() whenever the bounds change.
  std::vector<int16_t> bounded;
  int32_t border = 200;  // first global variable

  std::vector<ArrayVar> arrays;  // in order of declaration

  // Aliases in order of definition; the maps index them by name.
  std::vector<std::pair<std::string, int32_t>> num_aliases;
  std::vector<std::pair<std::string, std::string>> str_aliases;
  NameMap<int32_t> num_alias_index;
  NameMap<int32_t> str_alias_index;
};

}  // namespace kv
