// A fresh headless engine over a temporary game folder, for calling the resource functions directly,
// and small picture helpers for the tests.
#pragma once
#include <memory>
#include <string>

#include "engine/engine.h"
#include "app/startup.h"
#include "graphics/bmp_file.h"
#include "graphics/surface.h"
#include "support/harness.h"

namespace kv::test {

struct ResourceGame {
  TempDir dir;
  std::unique_ptr<Engine> engine;

  ResourceGame() {
    Options o;
    o.headless = true;
    o.single_instance = false;
    engine = std::make_unique<Engine>(platform::make_headless_platform(), o);
    prepare_folders(*engine, dir.path());
  }
  Engine& e() { return *engine; }
  std::string write(const std::string& name, const std::string& bytes) const { return dir.write(name, bytes); }
};

// A 24-bit picture whose pixel (x, y) is (b, g, r) = (x*7+y, y*13+x, x^y) mod 256.
inline Surface pattern_surface(int w, int h) {
  Surface s;
  s.create_blank(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      p[0] = uint8_t(x * 7 + y);
      p[1] = uint8_t(y * 13 + x);
      p[2] = uint8_t(x ^ y);
    }
  return s;
}

inline std::string pattern_bmp(int w, int h) { return encode_bmp(pattern_surface(w, h)); }

// The (b, g, r) bytes of pixel (x, y), 0 = top, of a 24-bit surface, as 0xBBGGRR for easy comparison.
inline uint32_t bgr_at(const Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + x * 3;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

}  // namespace kv::test
