#include <png.h>

#include <cstring>

#include "graphics/image_decode.h"

namespace kv {

bool decode_png(const uint8_t* data, size_t size, Surface& dst) {
  dst.release();
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return false;
  if (int64_t(img.width) * img.height > kMaxDecodedPixels || img.width == 0 || img.height == 0) {
    png_image_free(&img);
    return false;
  }
  img.format = PNG_FORMAT_BGR;
  dst.create_blank(int32_t(img.width), int32_t(img.height), 24);
  // Transparent parts are laid over black, like a transparent GIF; the image tags give transparency.
  png_color black{0, 0, 0};
  // A negative stride writes bottom-up rows, the surface's own order.
  if (!png_image_finish_read(&img, &black, dst.pixels.data(), -png_int_32(dst.stride), nullptr)) {
    png_image_free(&img);
    dst.release();
    return false;
  }
  return true;
}

}  // namespace kv
