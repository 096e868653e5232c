// LZSS decoding of arbitrary streams into buffers of every size, including the slow tail paths, checked
// against the plain reference decoder: the same count and bytes, and zeros after them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../tests/archive/lzss_reference.h"
#include "archive/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t capacity = size_t(data[0]) << 8 | data[1];
  std::vector<uint8_t> out(capacity), ref(capacity);
  const size_t n = kv::lzss_decode(data + 2, size - 2, out.data(), out.size());
  const size_t m = kv::reference::lzss_decode_reference(data + 2, size - 2, ref.data(), ref.size());
  if (n > capacity || n != m || !std::equal(out.begin(), out.begin() + long(n), ref.begin())) __builtin_trap();
  if (std::any_of(out.begin() + long(n), out.end(), [](uint8_t b) { return b != 0; })) __builtin_trap();
  return 0;
}
