// SPB decoding of arbitrary streams: truncated data, one-pixel-wide pictures, any header.
#include <cstddef>
#include <cstdint>

#include "archive/spb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures of up to 65536 pixels keep each run fast; the decoder's own limit is larger.
  // The header is read like the data: bytes past the end count as 0xFF.
  auto at = [&](size_t i) { return i < size ? data[i] : 0xFF; };
  if (int64_t(at(0) << 8 | at(1)) * (at(2) << 8 | at(3)) > (1 << 16)) return 0;
  kv::Surface s;
  kv::spb_decode(data, size, s);
  return 0;
}
