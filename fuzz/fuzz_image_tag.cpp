// The image specification parser over arbitrary bytes: it must never read past the specification.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/image_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A heap copy of exactly the input's length lets the address sanitizer catch any read past the end.
  std::string spec(reinterpret_cast<const char*>(data), size);
  kv::ImageSpec p = kv::parse_image_spec(std::string_view(spec.data(), spec.size()));
  if (p.cell_count < 1) __builtin_trap();
  if (p.cell_interval == -1 && p.cell_durations.size() != size_t(p.cell_count)) __builtin_trap();
  (void)kv::jpeg_retry_name(spec);
  return 0;
}
