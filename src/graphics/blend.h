// Pixel blending: the multiply table, the per-mode blend rules of the sprite blender and the plain
// sprite drawer. Every blend is T[a][b] = floor(a*b/255); the row kernels below come in a reference
// form (one pixel at a time through the table) and a fast form that must give the same bytes.
#pragma once
#include <array>
#include <cstdint>

#include "graphics/screen.h"
#include "graphics/surface.h"

namespace kv {

// T[a][b] = floor(a*b/255), the reference table.
const std::array<std::array<uint8_t, 256>, 256>& mul_table();

// The same value without a table (exact for every a, b in 0..255), so loops can vectorise.
inline uint8_t mul255(uint32_t a, uint32_t b) {
  uint32_t x = a * b;
  return uint8_t((x + 1 + (x >> 8)) >> 8);
}

// How one source row is laid over a destination row.
enum class RowBlend {
  Copy,      // mode 3
  Mask,      // mode 1: mask half, 0 opaque .. 255 transparent
  TextMask,  // mode 1 text image: the source adds light where the mask lets it
  Keyed,     // modes 0, 2, 4: pixels equal to the key are skipped, others as Copy
};

struct RowArgs {
  RowBlend kind = RowBlend::Copy;
  int32_t alpha = -1;             // -1: not set
  uint8_t key_b = 0, key_g = 0, key_r = 0;
};

// src, dst: n BGR pixels; mask: n BGR pixels of the mask half (only its blue byte is read), used by
// Mask and TextMask only.
void blend_row_reference(const RowArgs& a, const uint8_t* src, const uint8_t* mask, uint8_t* dst, int n);
void blend_row(const RowArgs& a, const uint8_t* src, const uint8_t* mask, uint8_t* dst, int n);

// out = T[fresh][w] + T[old][255 - w] per byte; with parity 0 or 1 only the bytes whose index has
// that parity are written (the others keep their value); parity -1 writes every byte.
void fade_bytes(const uint8_t* fresh, const uint8_t* old, uint8_t* out, int n, uint8_t w, int parity);

// Colour filter over n BGR pixels: d = T[d][c] per channel (a window's or a screen's tint).
void tint_pixels(uint8_t* d, int n, uint8_t b, uint8_t g, uint8_t r);

// The plain sprite drawer: draws the current cell of `src` at (x, y) into `dst` with the source's own
// transparency mode and alpha. `clip` (inclusive) is limited to the screen size `screen_w` x
// `screen_h`; nullptr means the whole of dst. Only 24-bit and 8-bit palette pictures are drawn.
void draw_surface(const Surface& src, Surface& dst, const Rect* clip, int32_t x, int32_t y, int32_t screen_w,
                  int32_t screen_h);

// The key colour of a keyed surface as B, G, R bytes (modes 0 and 4: a corner pixel; 2: the key colour).
void surface_key_bgr(const Surface& s, uint8_t out[3]);
// The palette index that is transparent in a keyed palette picture.
int32_t surface_key_index(const Surface& s);

}  // namespace kv
