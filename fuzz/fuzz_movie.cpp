// Movie files from untrusted bytes: the container probe and open, then a short decode with every
// picture converted into a small 24-bit surface and the sound resampled.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::MovieBytes bytes;
  bytes.memory.assign(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto d = kv::MovieDecoder::open(std::move(bytes), &error);
  if (!d) return 0;
  constexpr int kW = 40, kH = 30, kStride = (kW * 3 + 3) / 4 * 4;
  std::vector<uint8_t> surface(size_t(kStride) * kH);
  for (int i = 0; i < 64 && d->decode_packet(); ++i) {
    while (!d->pictures().empty()) {
      kv::MovieFrame f = d->pictures().front();
      d->pictures().pop_front();
      d->convert(f, surface.data() + size_t(kH - 1) * kStride, -kStride, kW, kH);
      kv::MovieDecoder::release(f);
    }
    d->sounds().clear();
  }
  d->rewind();
  d->decode_packet();
  return 0;
}
