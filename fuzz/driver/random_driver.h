// The fuzz targets linked into fuzz_smoke, by name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::fuzz {

struct Target {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

// Every target of the build (a table the build generates).
const std::vector<Target>& targets();

}  // namespace kv::fuzz
