// BMP file images from untrusted bytes: header fields, colour tables and pixel data of any length,
// then every pixel read back through the depth conversion.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/bmp_file.h"
#include "graphics/image_filters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::Surface s;
  if (!kv::load_bmp_bytes(s, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  if (int64_t(s.width) * s.height <= (1 << 20)) (void)kv::to_24bit(s);
  return 0;
}
