// LZSS decoding of arbitrary streams into buffers of every size, including the slow tail paths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t capacity = size_t(data[0]) << 8 | data[1];
  std::vector<uint8_t> out(capacity);
  size_t n = kv::lzss_decode(data + 2, size - 2, out.data(), out.size());
  if (n > capacity) __builtin_trap();
  return 0;
}
