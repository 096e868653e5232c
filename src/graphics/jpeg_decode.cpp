#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "graphics/bmp_file.h"
#include "graphics/image_decode.h"

namespace kv {

namespace {

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's fatal errors must not return: jump back to decode_jpeg's setjmp. Only libjpeg's own C
// frames lie in between.
[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void no_jpeg_message(j_common_ptr) {}

}  // namespace

// Holds no object with a destructor between setjmp and the last libjpeg call, so a jump is safe.
bool decode_jpeg(const uint8_t* data, size_t size, Surface& dst) {
  dst.release();
  if (size == 0) return false;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = on_jpeg_error;
  err.pub.output_message = no_jpeg_message;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    dst.release();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, (unsigned long)size);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  if (int64_t(cinfo.image_width) * cinfo.image_height > kMaxDecodedPixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  dst.create_blank(int32_t(cinfo.output_width), int32_t(cinfo.output_height), 24);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {dst.row(int32_t(cinfo.output_scanline))};
    jpeg_read_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool decode_picture(std::string_view bytes, Surface& dst) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  if (n >= 4 && std::memcmp(b, "GIF8", 4) == 0) return decode_gif(b, n, dst);
  if (n >= 8 && std::memcmp(b, "\x89PNG", 4) == 0) return decode_png(b, n, dst);
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return load_bmp_bytes(dst, bytes);
  return decode_jpeg(b, n, dst);
}

}  // namespace kv
