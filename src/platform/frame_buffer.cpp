/*
 * Keeps a top-down BGR copy of what the window shows and writes pixel rows to PNG files through
 * libpng. resize clears the buffer to black at the new size. copy_from clips a rectangle against
 * both the buffer and the source frame, and turns the source's bottom-up rows the right way while
 * copying each row span in one piece. Both PNG writers share one routine; the only difference is
 * whether libpng swaps red and blue.
 */
#include "platform/frame_buffer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kv::platform {

void FrameBuffer::resize(int w, int h) {
  width = w;
  height = h;
  bgr.assign(size_t(w) * size_t(h) * 3, 0);
}

void FrameBuffer::copy_from(const FrameView& frame, int x, int y, int w, int h) {
  // Clipping against the buffer and the frame. For example, with x = -10, w = 50 and width 640,
  // the span runs from x0 = 0 to x1 = 40; an empty height just skips the loop.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min({x + w, width, frame.width});
  int y1 = std::min({y + h, height, frame.height});
  if (x1 <= x0) return;
  const size_t bytes = size_t(x1 - x0) * 3;
  for (int row = y0; row < y1; ++row) {
    // The frame is bottom-up, so game row 0 comes from the frame's last row: with frame.height
    // 480, that is frame row 479.
    const uint8_t* src = frame.bits + size_t(frame.height - 1 - row) * size_t(frame.stride) + size_t(x0) * 3;
    std::memcpy(bgr.data() + (size_t(row) * size_t(width) + size_t(x0)) * 3, src, bytes);
  }
}

namespace {

bool write_png(const std::string& path, const uint8_t* pixels, int width, int height, bool bgr) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so any later failure frees both structs,
  // closes the file and returns false.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (bgr) png_set_bgr(png);
  for (int row = 0; row < height; ++row)
    png_write_row(png, const_cast<png_bytep>(pixels + size_t(row) * size_t(width) * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A buffered write can fail only when the file is closed, so the close result decides success.
  return std::fclose(f) == 0;
}

}  // namespace

bool write_png_rgb(const std::string& path, const uint8_t* rgb, int width, int height) {
  return write_png(path, rgb, width, height, false);
}

bool write_png_bgr(const std::string& path, const uint8_t* bgr, int width, int height) {
  return write_png(path, bgr, width, height, true);
}

}  // namespace kv::platform
