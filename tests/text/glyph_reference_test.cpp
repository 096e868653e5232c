// The glyph rasteriser's output pinned to recorded checksums: any change to how cells are drawn,
// reduced or cached that alters a single coverage byte shows up here. The checksums were recorded
// with the straightforward rasteriser (one FreeType bitmap per character, copied with a maximum,
// then the plain 3x3 kernel) and the fonts `scripts/setup` installs.
//
// To record them again after a deliberate change of rendering: KV_WRITE_GLYPH_SUMS=1 kalvoret_tests
// --gtest_filter=GlyphReference.*
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "text/font.h"

namespace kv::test {
namespace {

uint64_t fnv1a(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct Shape {
  int32_t w, h;
  bool bold, vertical;
};

// Cells of every kind the rasteriser treats differently: kana, kanji, punctuation that vertical text
// moves or turns, full-width Latin, pairs of single-byte characters, half-width katakana, a lone byte.
const uint8_t kCells[][2] = {
    {0x82, 0xA0}, {0x82, 0xF1}, {0x83, 0x41}, {0x88, 0x9F}, {0x8A, 0xBF}, {0x93, 0xFA}, {0x96, 0x7B},
    {0xE9, 0x9F}, {0x81, 0x41}, {0x81, 0x42}, {0x81, 0x5B}, {0x81, 0x75}, {0x81, 0x76}, {0x81, 0x69},
    {0x81, 0x48}, {0x82, 0x60}, {0x82, 0x81}, {'A', 'g'}, {'1', '.'}, {'W', ' '}, {0xB1, 0xB2},
    {'j', 0},     {0x81, 0x40},
};

const Shape kShapes[] = {
    {26, 26, true, false}, {26, 26, false, false}, {26, 26, true, true}, {20, 22, false, true},
    {16, 16, true, false}, {24, 12, false, false}, {9, 31, true, false},
};

std::string fixture_path() { return std::string(KV_SOURCE_DIR) + "/tests/fixtures/text/glyph_sums.txt"; }

// One line per cell and shape: the sum of the reduced coverage, then of the 1x drawing.
std::string current_sums() {
  // The sums were recorded with the pan-CJK face a Chinese game draws with.
  FontEngine f(932, "zh-cn");
  std::ostringstream out;
  for (const Shape& s : kShapes) {
    for (const auto& c : kCells) {
      GlyphRequest req{"SimHei", c[0], c[1], s.w, s.h, s.bold, s.vertical};
      const uint8_t* cov = f.coverage(req);
      const std::vector<uint8_t> plain = f.draw_cell(req, 1);
      out << s.w << 'x' << s.h << (s.bold ? 'b' : '-') << (s.vertical ? 'v' : '-') << ' ' << std::hex
          << int(c[0]) << ',' << int(c[1]) << ' ' << fnv1a(cov, size_t(s.w) * size_t(s.h)) << ' '
          << fnv1a(plain.data(), plain.size()) << std::dec << '\n';
    }
  }
  return out.str();
}

TEST(GlyphReference, CoverageMatchesRecordedSums) {
  const std::string now = current_sums();
  if (std::getenv("KV_WRITE_GLYPH_SUMS")) {
    std::ofstream(fixture_path()) << now;
    GTEST_SKIP() << "recorded " << fixture_path();
  }
  std::ifstream in(fixture_path());
  ASSERT_TRUE(in) << fixture_path();
  std::stringstream want;
  want << in.rdbuf();
  // Line by line, so a failure names the cell and shape.
  std::istringstream a(want.str()), b(now);
  std::string la, lb;
  int lines = 0;
  while (std::getline(a, la)) {
    ASSERT_TRUE(std::getline(b, lb));
    EXPECT_EQ(lb, la);
    ++lines;
  }
  EXPECT_FALSE(std::getline(b, lb));
  EXPECT_EQ(lines, int(std::size(kCells) * std::size(kShapes)));
}

TEST(GlyphReference, CachedAndFreshCoverageAgree) {
  // A cell served from the cache after many others equals the same cell drawn by a fresh engine.
  FontEngine warm(932, "zh-cn"), cold(932, "zh-cn");
  for (const Shape& s : kShapes)
    for (const auto& c : kCells) warm.coverage({"SimHei", c[0], c[1], s.w, s.h, s.bold, s.vertical});
  for (const Shape& s : kShapes)
    for (const auto& c : kCells) {
      GlyphRequest req{"SimHei", c[0], c[1], s.w, s.h, s.bold, s.vertical};
      const size_t n = size_t(s.w) * size_t(s.h);
      const uint8_t* pa = warm.coverage(req);
      std::vector<uint8_t> a(pa, pa + n);
      const uint8_t* pb = cold.coverage(req);
      std::vector<uint8_t> b(pb, pb + n);
      ASSERT_EQ(a, b) << s.w << "x" << s.h << " " << int(c[0]) << "," << int(c[1]);
    }
}

}  // namespace
}  // namespace kv::test
