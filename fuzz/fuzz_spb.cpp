// SPB decoding of arbitrary streams: truncated data, one-pixel-wide pictures, any header.
#include <cstddef>
#include <cstdint>

#include "archive/spb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures of up to 65536 pixels keep each run fast; the decoder's own limit is larger.
  if (size >= 4 && int64_t(data[0] << 8 | data[1]) * (data[2] << 8 | data[3]) > (1 << 16)) return 0;
  kv::Surface s;
  kv::spb_decode(data, size, s);
  return 0;
}
