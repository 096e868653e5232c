// Baseline JPEG encoding of a 24-bit surface with libjpeg, for tests and benchmarks that need JPEG
// files made on the spot.
#pragma once
#include <jpeglib.h>

#include <cstdlib>
#include <string>

#include "graphics/surface.h"

namespace kv::test {

inline std::string encode_jpeg(const Surface& s, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(s.width);
  c.image_height = JDIMENSION(s.height);
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;  // the surface's byte order
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(s.row(int(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

}  // namespace kv::test
