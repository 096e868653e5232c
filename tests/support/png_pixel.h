// Reads one pixel of a PNG file the engine wrote (a `shot`), for picture checks in tests.
#pragma once
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

// The (R, G, B) of pixel (x, y); {1, 2, 3} when the file cannot be read.
inline std::array<uint8_t, 3> png_pixel(const std::string& path, int x, int y) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {1, 2, 3};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr);
  const uint8_t* p = buf.data() + (size_t(y) * img.width + size_t(x)) * 3;
  return {p[0], p[1], p[2]};
}

}  // namespace kv::test
