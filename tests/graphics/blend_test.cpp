#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/blend.h"
#include "graphics/effect_frames.h"
#include "graphics/pixel_kernels.h"
#include "graphics_fixture.h"

namespace kv::test {
namespace {

TEST(Blend, TableFreeProductMatchesTableEverywhere) {
  const auto& T = mul_table();
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t b = 0; b < 256; ++b) ASSERT_EQ(mul255(a, b), T[a][b]) << a << "*" << b;
  EXPECT_EQ(T[255][200], 200);
  EXPECT_EQ(T[128][128], 64);  // 16384 / 255 = 64.25
}

// Runs `body` once with each instruction-set level this processor supports, then goes back to the
// best one.
template <typename F>
void for_each_simd_level(F&& body) {
  for (SimdLevel l : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!set_simd_level(l)) continue;
    SCOPED_TRACE(simd_level_name(l));
    body();
  }
  set_simd_level(best_simd_level());
}

// Lengths around every register width (16, 32, 64 pixels) and past several groups, so the vector
// bodies and each narrower tail all run.
const int kRowLengths[] = {1, 5, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 100, 127, 130, 700};

// The fast row blender must give the reference's bytes for every kind, every alpha, every level and
// lengths that cross each register width.
TEST(Blend, FastRowsAreBitIdenticalToReference) {
  std::mt19937 rng(7);
  const RowBlend kinds[] = {RowBlend::Copy, RowBlend::Mask, RowBlend::TextMask, RowBlend::Keyed};
  for_each_simd_level([&] {
    for (RowBlend kind : kinds) {
      for (int alpha = -1; alpha <= 256; ++alpha) {
        for (int n : kRowLengths) {
          std::vector<uint8_t> src(size_t(n) * 3), mask(size_t(n) * 3), dst(size_t(n) * 3);
          for (auto* v : {&src, &mask, &dst})
            for (uint8_t& b : *v) b = uint8_t(rng());
          // Extreme mask values and key pixels occur often enough to matter, and a stretch of 40
          // pixels holds only 0 or only 255 so whole registers take the opaque and clear shortcuts.
          for (int i = 0; i < n; i += 3) mask[size_t(i) * 3] = (i % 2) ? 0 : 255;
          const uint8_t solid = alpha % 2 ? 0 : 255;
          for (int i = 40; i < std::min(n, 80); ++i) mask[size_t(i) * 3] = solid;
          RowArgs a{kind, alpha, 10, 20, 30};
          for (int i = 0; i < n; i += (n > 64 ? 37 : 4)) {
            src[size_t(i) * 3] = 10;
            src[size_t(i) * 3 + 1] = 20;
            src[size_t(i) * 3 + 2] = 30;
          }
          std::vector<uint8_t> ref = dst, fast = dst;
          blend_row_reference(a, src.data(), mask.data(), ref.data(), n);
          blend_row(a, src.data(), mask.data(), fast.data(), n);
          ASSERT_EQ(ref, fast) << "kind " << int(kind) << " alpha " << alpha << " n " << n;
        }
      }
    }
  });
}

TEST(Blend, TintMatchesTheTableForEveryLevel) {
  const auto& T = mul_table();
  std::mt19937 rng(3);
  for_each_simd_level([&] {
    for (int n : kRowLengths) {
      const uint8_t b = uint8_t(rng()), g = uint8_t(rng()), r = uint8_t(rng());
      std::vector<uint8_t> row(size_t(n) * 3 + 3);  // one pixel past the row must stay untouched
      for (uint8_t& v : row) v = uint8_t(rng());
      std::vector<uint8_t> expected = row;
      for (int i = 0; i < n; ++i) {
        expected[size_t(i) * 3] = T[expected[size_t(i) * 3]][b];
        expected[size_t(i) * 3 + 1] = T[expected[size_t(i) * 3 + 1]][g];
        expected[size_t(i) * 3 + 2] = T[expected[size_t(i) * 3 + 2]][r];
      }
      tint_pixels(row.data(), n, b, g, r);
      ASSERT_EQ(row, expected) << "n " << n;
    }
  });
}

// Key runs found sixteen pixels at a time stop exactly at the first pixel of the other kind, even
// when it differs from the key in one channel only.
TEST(Blend, KeyRunStopsAtTheFirstPixelOfTheOtherKind) {
  const uint8_t key[3] = {10, 20, 30};
  for (int n : kRowLengths) {
    for (int at = 0; at < n; at += 7) {
      for (int channel = 0; channel < 3; ++channel) {
        std::vector<uint8_t> keys(size_t(n) * 3), others(size_t(n) * 3, 99);
        for (int i = 0; i < n; ++i) std::copy(key, key + 3, keys.begin() + 3 * i);
        keys[size_t(at) * 3 + size_t(channel)] ^= 1;
        std::copy(key, key + 3, others.begin() + 3 * at);
        EXPECT_EQ(key_run(keys.data(), n, key, true), at) << n << " " << at;
        EXPECT_EQ(key_run(others.data(), n, key, false), at) << n << " " << at;
      }
    }
  }
}

struct PixelCase {
  const char* name;
  RowBlend kind;
  int32_t alpha;
  uint8_t s, m, d;
  uint8_t expected;
};

// Worked values of the per-mode rules (one channel shown; all three channels behave alike).
TEST(Blend, PerModeFormulas) {
  const auto& T = mul_table();
  const PixelCase cases[] = {
      {"copy opaque", RowBlend::Copy, -1, 200, 0, 50, 200},
      {"copy alpha", RowBlend::Copy, 128, 200, 0, 50, uint8_t(T[200][128] + T[50][127])},
      {"mask black is opaque", RowBlend::Mask, -1, 200, 0, 50, 200},
      {"mask white is invisible", RowBlend::Mask, -1, 200, 255, 50, 50},
      {"mask grey", RowBlend::Mask, -1, 200, 100, 50, uint8_t(T[200][155] + T[50][100])},
      {"mask with alpha", RowBlend::Mask, 100, 200, 55, 50,
       uint8_t(T[200][T[200][100]] + T[50][255 - T[200][100]])},
      {"text adds light", RowBlend::TextMask, -1, 200, 128, 200, 255},
      {"text shades", RowBlend::TextMask, -1, 10, 128, 100, uint8_t(10 + T[128][100])},
      {"text alpha 0 leaves shade", RowBlend::TextMask, 0, 200, 100, 255, T[100][255]},
      {"text with alpha", RowBlend::TextMask, 60, 200, 100, 90, uint8_t(T[100][90] + T[60][200])},
  };
  for (const PixelCase& c : cases) {
    uint8_t s[3] = {c.s, c.s, c.s}, m[3] = {c.m, c.m, c.m}, d[3] = {c.d, c.d, c.d};
    RowArgs a{c.kind, c.alpha, 1, 2, 3};
    blend_row_reference(a, s, m, d, 1);
    EXPECT_EQ(d[0], c.expected) << c.name;
    EXPECT_EQ(d[2], c.expected) << c.name;
  }
}

TEST(Blend, KeyedPixelsAreSkippedOthersCopied) {
  uint8_t src[6] = {1, 2, 3, 9, 9, 9}, dst[6] = {50, 50, 50, 50, 50, 50};
  blend_row(RowArgs{RowBlend::Keyed, -1, 1, 2, 3}, src, nullptr, dst, 2);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), (std::vector<uint8_t>{50, 50, 50, 9, 9, 9}));
}

TEST(Blend, CrossfadeFrameMatchesReferenceForEveryLevelAndParity) {
  // 150 pixels wide: rows of 141 pixels (423 bytes) from an odd start cross every register width.
  for_each_simd_level([&] {
    Surface fresh, old, out_ref, out_fast;
    uint32_t seed = 1;
    for (Surface* s : {&fresh, &old, &out_ref}) {
      s->create_blank(150, 5);
      fill_random(*s, seed++);
    }
    out_fast = out_ref;
    const Rect area{3, 1, 143, 3};
    for (int level = 0; level < 256; ++level)
      for (int parity = -1; parity <= 1; ++parity) {
        crossfade_frame_reference(out_ref, fresh, old, area, uint8_t(level), parity);
        crossfade_frame(out_fast, fresh, old, area, uint8_t(level), parity);
        ASSERT_EQ(out_ref.pixels, out_fast.pixels) << "level " << level << " parity " << parity;
      }
  });
}

// The soft mask fade run over all its levels, with the done flags carried from frame to frame, and
// frames skipped as a slow machine would; both the pixels and the flags must match.
TEST(Blend, SoftMaskFrameMatchesReferenceOverAWholeFade) {
  for_each_simd_level([&] {
    Surface fresh, old, mask;
    uint32_t seed = 11;
    for (Surface* s : {&fresh, &old, &mask}) {
      s->create_blank(150, 6);
      fill_random(*s, seed++);
    }
    // Rows 0-1: random mask; rows 2-3: smooth ramps; row 4: one value, so whole registers are
    // untouched, fading or done together.
    for (int y = 2; y < 6; ++y)
      for (int x = 0; x < 150; ++x) set_pixel(mask, x, y, {uint8_t(y == 4 ? 128 : x * 255 / 149), 0, 0});
    Surface out_ref = old, out_fast = old;
    std::vector<uint8_t> done_ref(150 * 6, 0), done_fast(150 * 6, 0);
    const Rect area{1, 0, 146, 4};
    for (int32_t k = 1; k <= 520; k += 1 + k % 5) {
      soft_mask_frame_reference(out_ref, fresh, old, mask, done_ref, area, k);
      soft_mask_frame(out_fast, fresh, old, mask, done_fast, area, k);
      ASSERT_EQ(out_ref.pixels, out_fast.pixels) << "k " << k;
      ASSERT_EQ(done_ref, done_fast) << "k " << k;
    }
    EXPECT_EQ(out_ref.row(2)[3], fresh.row(2)[3]);  // the fade ends on the fresh picture
  });
}

TEST(DrawSurface, KeyModesTakeTheirKeyFromTheRightPlace) {
  struct Case {
    int32_t mode;
    int transparent_x;  // the column whose colour is the key
  };
  for (Case c : {Case{kTransLeftUp, 0}, Case{kTransRightUp, 3}, Case{kTransKey, 1}}) {
    Surface src = solid(4, 1, {0, 0, 0}, c.mode);
    for (int x = 0; x < 4; ++x) set_pixel(src, x, 0, {uint8_t(10 * x + 10), 0, 0});
    src.key_b = 20;  // the key colour of mode 2 is the colour of column 1
    Surface dst = solid(4, 1, {7, 7, 7});
    draw_surface(src, dst, nullptr, 0, 0, 4, 1);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pixel(dst, x, 0)[0], x == c.transparent_x ? 7 : 10 * x + 10) << "mode " << c.mode << " x " << x;
  }
}

TEST(DrawSurface, PaletteImagesUseIndexKeysAndSkipMaskMode) {
  Surface src;
  src.create_blank(3, 1, 8);
  src.palette[0] = 0x00FF0000;  // red
  src.palette[1] = 0x000000FF;  // blue
  src.row(0)[0] = 1;
  src.row(0)[1] = 0;
  src.row(0)[2] = 1;
  src.trans_mode = kTransLeftUp;  // index 1 is transparent
  Surface dst = solid(3, 1, {7, 7, 7});
  draw_surface(src, dst, nullptr, 0, 0, 3, 1);
  EXPECT_EQ(pixel(dst, 0, 0), (Bgr{7, 7, 7}));
  EXPECT_EQ(pixel(dst, 1, 0), (Bgr{0, 0, 255}));
  src.trans_mode = kTransAlpha;
  Surface dst2 = solid(3, 1, {7, 7, 7});
  draw_surface(src, dst2, nullptr, 0, 0, 3, 1);
  EXPECT_EQ(pixel(dst2, 1, 0), (Bgr{7, 7, 7}));
}

TEST(DrawSurface, DrawsTheCurrentCellWithItsMaskHalfAndClips) {
  // Two cells of 4 columns in mask mode: colour half 2 wide, mask half 2 wide.
  Surface src = solid(8, 2, {0, 0, 0}, kTransAlpha);
  src.cell_count = 2;
  for (int y = 0; y < 2; ++y) {
    set_pixel(src, 4, y, {100, 100, 100});
    set_pixel(src, 5, y, {200, 200, 200});
    set_pixel(src, 6, y, {0, 0, 0});        // opaque
    set_pixel(src, 7, y, {255, 255, 255});  // transparent
  }
  src.current_cell = 5;  // beyond the last cell: the last cell is drawn
  Surface dst = solid(6, 4, {9, 9, 9});
  const Rect clip{0, 0, 5, 1};
  draw_surface(src, dst, &clip, 2, 1, 6, 4);
  EXPECT_EQ(pixel(dst, 2, 1), (Bgr{100, 100, 100}));
  EXPECT_EQ(pixel(dst, 3, 1), (Bgr{9, 9, 9}));
  EXPECT_EQ(pixel(dst, 2, 2), (Bgr{9, 9, 9}));  // below the clip
}

}  // namespace
}  // namespace kv::test
