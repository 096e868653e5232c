// Image surface: a bottom-up pixel buffer (24-bit BGR for every surface the engine makes itself; 1, 4,
// 8, 16 or 32 bits as a BMP file or reader plug-in delivered it) with the image specification it was
// loaded from, its transparency mode, alpha and cell-animation state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kv {

enum TransMode : int32_t {
  kTransLeftUp = 0,   // top-left pixel's colour is transparent
  kTransAlpha = 1,    // each cell carries a mask half
  kTransKey = 2,      // key colour / key index is transparent
  kTransCopy = 3,     // opaque
  kTransRightUp = 4,  // top-right pixel's colour is transparent
};

enum AnimMode : int32_t { kAnimLoop = 0, kAnimOnce = 1, kAnimPingPong = 2, kAnimNone = 3 };

constexpr int32_t kCellNeverAdvances = 0xFFFFFF;

struct Surface {
  std::string name;  // image specification the pixels came from; empty when none
  uint32_t anim_start_ms = 0;
  int32_t anim_direction = 1;
  int32_t key_r = 0, key_g = 0, key_b = 0;
  int32_t key_index = 0;

  // Pixels. Empty `pixels` means the surface holds no picture.
  int32_t width = 0, height = 0;
  int32_t bits = 24;
  int32_t stride = 0;                // bytes per row, rows padded to 4 bytes
  std::vector<uint8_t> pixels;       // height * stride bytes, bottom row first
  std::vector<uint32_t> palette;     // 0x00RRGGBB entries (as in a BMP colour table: B,G,R,0 bytes)

  int32_t text_image = 0;
  int32_t trans_mode = kTransCopy;
  int32_t alpha = -1;  // -1: not set (opaque)
  int32_t current_cell = 0;
  int32_t cell_count = 1;
  int32_t cell_interval = 0;              // ms per cell; -1 per-cell durations; kCellNeverAdvances
  std::vector<int32_t> cell_durations;    // used when cell_interval is -1
  int32_t anim_mode = kAnimLoop;

  bool empty() const { return pixels.empty(); }
  static int32_t stride_for(int32_t width, int32_t bits) { return ((width * bits + 31) / 32) * 4; }
  // Image row y, 0 = top.
  uint8_t* row(int32_t y) { return pixels.data() + size_t(height - 1 - y) * size_t(stride); }
  const uint8_t* row(int32_t y) const { return pixels.data() + size_t(height - 1 - y) * size_t(stride); }
  // Visible cell width: width / cell count, halved in mask mode.
  int32_t cell_width() const;

  void release();                        // drops the pixels and the name; keeps the other fields
  void reset();                          // release + every field back to its initial value
  void create_blank(int32_t w, int32_t h, int32_t bit_count = 24);  // zeroed pixels
  // Fills [left, right) x [top, bottom) with 0x00BBGGRR (a colour reference) and empties the name.
  void fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colorref);
  void fill_all(uint32_t colorref) { fill(0, 0, width, height, colorref); }
  platform::FrameView view() const { return {pixels.data(), width, height, stride}; }
};

}  // namespace kv
