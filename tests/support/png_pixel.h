// Reads PNG files the engine wrote (a `shot`), for picture checks in tests.
#pragma once
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

// A decoded picture: RGB rows, top row first; empty when the file cannot be read.
struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  // The (R, G, B) of pixel (x, y); {1, 2, 3} outside the picture or when it could not be read.
  std::array<uint8_t, 3> at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {1, 2, 3};
    const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
  }
};

inline PngPicture read_png(const std::string& path) {
  PngPicture pic;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return pic;
  img.format = PNG_FORMAT_RGB;
  pic.rgb.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pic.rgb.data(), 0, nullptr)) return {};
  pic.width = int(img.width);
  pic.height = int(img.height);
  return pic;
}

// The (R, G, B) of pixel (x, y) of a file; {1, 2, 3} when the file cannot be read. Reading many
// pixels of one file: read_png once.
inline std::array<uint8_t, 3> png_pixel(const std::string& path, int x, int y) { return read_png(path).at(x, y); }

}  // namespace kv::test
