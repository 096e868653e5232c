// What the window shows, kept as 24-bit BGR top-down rows (the engine's own byte order, so a present
// copies whole rows): the target of present() and the source of screenshots in the headless backend.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kv::platform {

struct FrameBuffer {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // width * height * 3, top row first

  void resize(int w, int h);
  // Copies a rectangle (game coordinates, top-left origin) of a bottom-up BGR frame.
  void copy_from(const FrameView& frame, int x, int y, int w, int h);
};

// Writes top-down RGB (or BGR) rows as a PNG file. Returns false when the file cannot be written.
bool write_png_rgb(const std::string& path, const uint8_t* rgb, int width, int height);
bool write_png_bgr(const std::string& path, const uint8_t* bgr, int width, int height);

}  // namespace kv::platform
