// Helpers for picture tests: a headless engine whose game ran an empty body, surfaces filled with
// known pixels, and pixel reads.
#pragma once
#include <array>
#include <cstdint>
#include <random>

#include "engine/engine.h"
#include "graphics/bmp_file.h"
#include "support/harness.h"

namespace kv::test {

// An engine after an empty game: screen surfaces exist (640 x 480), the scene is at its defaults.
inline RunResult idle_engine() { return run_script(game_body("")); }

using Bgr = std::array<uint8_t, 3>;

inline Bgr pixel(const Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + size_t(x) * 3;
  return {p[0], p[1], p[2]};
}

inline void set_pixel(Surface& s, int x, int y, Bgr c) {
  uint8_t* p = s.row(y) + size_t(x) * 3;
  p[0] = c[0];
  p[1] = c[1];
  p[2] = c[2];
}

// A w x h 24-bit surface of one colour (B, G, R).
inline Surface solid(int w, int h, Bgr c, int32_t mode = kTransCopy) {
  Surface s;
  s.create_blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) set_pixel(s, x, y, c);
  s.trans_mode = mode;
  return s;
}

// Run options whose game folder holds "a.bmp", a small opaque picture for scene commands to load.
inline RunOptions with_picture(RunOptions o = {}) {
  o.files["a.bmp"] = encode_bmp(solid(8, 6, {10, 20, 30}));
  return o;
}

inline void fill_random(Surface& s, uint32_t seed) {
  std::mt19937 rng(seed);
  for (uint8_t& v : s.pixels) v = uint8_t(rng());
}

}  // namespace kv::test
