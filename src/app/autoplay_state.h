// State of an autoplay run: the seeded generator, the choices taken and the labels reached.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>

namespace kv {

struct AutoplayState {
  std::mt19937 rng;
  uint32_t choices = 0;
  std::unordered_map<std::string, uint32_t> reached;  // label (lower case) -> times reached
};

}  // namespace kv
