// Numeric and string variables with their limits, arrays and aliases.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

constexpr int kVarCount = 4096;

struct VarState {
  std::array<int32_t, kVarCount> num{};
  std::array<std::string, kVarCount> str;
  // `intlimit`: -1 on both means no limit.
  std::array<int32_t, kVarCount> lower{};
  std::array<int32_t, kVarCount> upper{};
  int32_t border = 200;  // first global variable
};

}  // namespace kv
