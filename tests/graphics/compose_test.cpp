/*
 * Tests the compositor: how dirty rectangles grow, how compose() layers the background, sprites,
 * standing pictures and the text window, applies colour filters and draws bars, and how scaled and
 * rotated sprites are drawn. place_sprite and place_standing fill the engine's slots directly,
 * without script commands. Each test starts from a fresh engine from idle_engine and reads the
 * pixels of e.graphics.compose, or of a local surface for the draw_scaled tests.
 */
#include <gtest/gtest.h>

#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/scene.h"
#include "graphics_fixture.h"

namespace kv::test {
namespace {

// Sets up sprite slot n in place: spec, visibility and position, and takes s by move so the slot
// owns the picture.
void place_sprite(Engine& e, int n, Surface s, int x, int y) {
  Sprite& sp = e.graphics.sprites[size_t(n)];
  sp.spec = "test" + std::to_string(n);
  sp.visible = 1;
  sp.x = x;
  sp.y = y;
  sp.surface = std::move(s);
}

// Every standing picture is a 10 x 10 block at row 0, so pictures placed at the same x overlap
// completely and pixel (1, 1) shows whichever is on top.
void place_standing(Engine& e, int k, Bgr c, int x) {
  StandingPicture& p = e.graphics.standing[size_t(k)];
  p.spec = "stand";
  p.surface = solid(10, 10, c);
  p.x = x;
  p.y = 0;
}

TEST(DirtyRect, UnionIsClampedToTheScreen) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  // Cleared first so only the two rectangles below count.
  e.graphics.dirty = {};
  add_dirty(e, {10, 10, 20, 20});
  // Left -5 clamps to 0, top stays at the smaller 10, right grows to 30, and bottom 700 clamps to
  // 479.
  add_dirty(e, {-5, 15, 30, 700});
  const DirtyRect& d = e.graphics.dirty;
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.top, 10);
  EXPECT_EQ(d.right, 30);
  EXPECT_EQ(d.bottom, 479);
}

TEST(DirtyRect, SpriteAndScaledSpriteAreas) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  // In mask mode the 40-pixel-wide surface draws only its 20-pixel colour half, so right = 100 +
  // 20 + 1 = 121 and bottom = 50 + 20 + 1 = 71.
  place_sprite(e, 3, solid(40, 20, {1, 1, 1}, kTransAlpha), 100, 50);  // visible width 20
  e.graphics.dirty = {};
  add_sprite_area(e, 3);
  EXPECT_EQ(e.graphics.dirty.right, 121);
  EXPECT_EQ(e.graphics.dirty.bottom, 71);
  ScaledSprite& s = e.graphics.scaled[0];
  s.surface = solid(30, 40, {1, 1, 1});
  s.x = 200;
  s.y = 200;
  s.scale_x = s.scale_y = 100;
  e.graphics.dirty = {};
  add_scaled_area(e, 0);  // r = (50 + 1) / 2 = 25
  // The area is a square of half the 30 x 40 diagonal (50) around the centre: left 200 - 25 = 175,
  // bottom 200 + 25 = 225.
  EXPECT_EQ(e.graphics.dirty.left, 175);
  EXPECT_EQ(e.graphics.dirty.bottom, 225);
}

TEST(Compose, AreaIsWidenedByOnePixel) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  e.graphics.background.fill_all(0xFFFFFF);
  e.graphics.compose.fill_all(0);
  const Rect area{10, 10, 20, 20};
  // The white background is copied into a black compose surface. The widening shows only on the
  // right and bottom: column and row 21 change, while column 22, row 22 and column 9 stay black.
  compose(e, &area);
  EXPECT_EQ(pixel(e.graphics.compose, 21, 21), (Bgr{255, 255, 255}));
  EXPECT_EQ(pixel(e.graphics.compose, 22, 21), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixel(e.graphics.compose, 10, 22), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixel(e.graphics.compose, 9, 10), (Bgr{0, 0, 0}));
}

TEST(Compose, HumanzSplitsSpritesAroundStandingPictures) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  // Sprites numbered above human_depth are drawn behind the standing pictures, and the rest in
  // front; sprite 11 and sprite 10 sit on either side of 10.
  e.graphics.human_depth = 10;
  place_standing(e, 0, {0, 0, 200}, 0);
  place_sprite(e, 11, solid(5, 5, {0, 200, 0}), 0, 0);
  place_sprite(e, 10, solid(5, 5, {200, 0, 0}), 5, 0);
  compose(e, nullptr);
  EXPECT_EQ(pixel(e.graphics.compose, 1, 1), (Bgr{0, 0, 200}));  // 11 is behind
  EXPECT_EQ(pixel(e.graphics.compose, 6, 1), (Bgr{200, 0, 0}));  // 10 is in front
}

TEST(Compose, HumanorderPutsTheFirstLetterOnTop) {
  struct Case {
    const char* order;
    Bgr top;
  };
  // Colours 1, 2 and 3 belong to pictures 0, 1 and 2. The cases show that r puts picture 2 on top,
  // l picture 0 and C picture 1, and that the empty string gives the same order as "rcl".
  for (Case c : {Case{"", {0, 0, 3}}, Case{"rcl", {0, 0, 3}}, Case{"lcr", {0, 0, 1}}, Case{"Cl", {0, 0, 2}}}) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    for (int k = 0; k < 3; ++k) place_standing(e, k, {0, 0, uint8_t(k + 1)}, 0);
    e.graphics.human_order = c.order;
    compose(e, nullptr);
    EXPECT_EQ(pixel(e.graphics.compose, 1, 1), c.top) << c.order;
  }
}

TEST(Compose, WindowbackLetsFrontSpritesCoverTheTextWindow) {
  for (bool back : {false, true}) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    // A shown text window over the corner whose colour filter turns everything under it black.
    TextWindow& w = e.text.win;
    w.left = 0, w.top = 0, w.right = 19, w.bottom = 19;
    w.colour = 0x000000;
    e.text.window_visible = true;
    place_sprite(e, 0, solid(5, 5, {0, 200, 0}), 0, 0);
    e.graphics.window_back = back;
    compose(e, nullptr);
    // Without window_back the window's black filter covers the green sprite; with it, the sprite
    // is drawn over the window.
    EXPECT_EQ(pixel(e.graphics.compose, 1, 1), (back ? Bgr{0, 200, 0} : Bgr{0, 0, 0}));
  }
}

TEST(Compose, FullScreenCoverSkipsBackgroundUnlessHidden) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  Surface cover = solid(640, 480, {0, 0, 0});
  cover.alpha = 255;
  cover.pixels[0] = 1;  // so a copy of the background would show
  place_sprite(e, 5, std::move(cover), 0, 0);
  e.graphics.sprites[5].surface.alpha = 255;
  e.graphics.background.fill_all(0xFFFFFF);
  e.graphics.compose.fill_all(0x808080);
  e.graphics.sprites[5].surface.trans_mode = kTransKey;  // a keyed picture never counts as a cover
  e.graphics.sprites[5].surface.key_b = 0;
  // The keyed cover lets the white background show through at (300, 300).
  compose(e, nullptr);
  EXPECT_EQ(pixel(e.graphics.compose, 300, 300), (Bgr{255, 255, 255}));
  e.graphics.sprites[5].surface.trans_mode = kTransCopy;
  e.graphics.sprites_hidden = true;
  compose(e, nullptr);
  // Hidden sprites leave the background visible even though the cover is now a plain copy.
  EXPECT_EQ(pixel(e.graphics.compose, 300, 300), (Bgr{255, 255, 255}));
  e.graphics.sprites_hidden = false;
  e.graphics.background.fill_all(0x00FF00);
  compose(e, nullptr);
  // With the cover shown as a copy, the green background never appears, so the opaque full-screen
  // sprite replaces the background.
  EXPECT_EQ(pixel(e.graphics.compose, 300, 300), (Bgr{0, 0, 0}));
}

TEST(Compose, FiltersInOrder) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  e.graphics.background.fill_all(0x3C1E0A);  // B 60, G 30, R 10
  e.graphics.monochrome = true;
  e.graphics.tint_r = 255;
  e.graphics.tint_g = 128;
  e.graphics.tint_b = 0;
  e.graphics.negative = 1;  // negative first: grey of (195, 225, 245) = 221
  compose(e, nullptr);
  const auto& T = mul_table();
  // The tint multiplies each channel: blue times 0 gives 0, green is T[221][128], and red times
  // 255 keeps 221.
  EXPECT_EQ(pixel(e.graphics.compose, 0, 0), (Bgr{0, T[221][128], 221}));
  e.graphics.negative = 2;  // grey 33, then negative
  compose(e, nullptr);
  // Blue ends at 255, so in mode 2 the tint (blue to 0) runs before the negative (0 to 255).
  EXPECT_EQ(pixel(e.graphics.compose, 0, 0), (Bgr{255, uint8_t(255 - T[33][128]), 255 - 33}));
}

TEST(Compose, BarsFillTheirShare) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  e.graphics.bars[0] = {10, 10, 100, 5, 30, 60, 0x0000FF};
  e.graphics.bars[1] = {10, 30, 100, 5, 0, 60, 0x0000FF};
  e.graphics.bars[2] = {10, 50, 100, 5, 1, 0, 0x0000FF};  // no maximum: nothing, no crash
  compose(e, nullptr);
  // Value 30 of maximum 60 fills half of the 100 columns, 10 to 59, so column 60 stays black.
  EXPECT_EQ(pixel(e.graphics.compose, 59, 12), (Bgr{0, 0, 255}));
  EXPECT_EQ(pixel(e.graphics.compose, 60, 12), (Bgr{0, 0, 0}));
  // A bar whose value is 0 draws nothing.
  EXPECT_EQ(pixel(e.graphics.compose, 10, 32), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixel(e.graphics.compose, 10, 52), (Bgr{0, 0, 0}));
}

TEST(ScaledSprite, NaturalSizeLandsCentredAndRotationTurnsIt) {
  // A 4 x 2 picture: left half red, right half green.
  Surface src = solid(4, 2, {0, 0, 255});
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) set_pixel(src, x, y, {0, 255, 0});
  Surface dst = solid(40, 40, {0, 0, 0});
  // At scale 100 the 4 x 2 picture covers columns 18 to 21 and rows 19 to 20 around centre (20,
  // 20).
  draw_scaled(src, dst, 20, 20, 100, 100, 0, false);
  EXPECT_EQ(pixel(dst, 18, 19), (Bgr{0, 0, 255}));  // top-left at (cx - 2, cy - 1)
  EXPECT_EQ(pixel(dst, 21, 20), (Bgr{0, 255, 0}));
  EXPECT_EQ(pixel(dst, 17, 19), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixel(dst, 18, 18), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixel(dst, 22, 19), (Bgr{0, 0, 0}));

  Surface turned = solid(40, 40, {0, 0, 0});
  draw_scaled(src, turned, 20, 20, 100, 100, 180, false);
  EXPECT_EQ(pixel(turned, 19, 19), (Bgr{0, 255, 0}));  // halves swap sides
  EXPECT_EQ(pixel(turned, 21, 19), (Bgr{0, 0, 255}));

  Surface doubled = solid(40, 40, {0, 0, 0});
  draw_scaled(src, doubled, 20, 20, 200, 200, 0, false);
  // Doubling gives an 8 x 4 picture covering columns 16 to 23 and rows 18 to 21.
  EXPECT_EQ(pixel(doubled, 16, 18), (Bgr{0, 0, 255}));
  EXPECT_EQ(pixel(doubled, 23, 21), (Bgr{0, 255, 0}));
  Surface none = solid(40, 40, {0, 0, 0});
  draw_scaled(src, none, 20, 20, 0, 100, 0, false);  // a zero scale draws nothing
  EXPECT_EQ(none.pixels, solid(40, 40, {0, 0, 0}).pixels);
}

TEST(ScaledSprite, AdditiveAddsWeightedLight) {
  Surface src = solid(2, 2, {100, 100, 100});
  src.alpha = 128;
  Surface dst = solid(10, 10, {200, 10, 0});
  draw_scaled(src, dst, 5, 5, 100, 100, 0, true);
  const auto& T = mul_table();
  // The source channel weighted by alpha, T[100][128], is added to each destination channel and
  // capped at 255.
  EXPECT_EQ(pixel(dst, 5, 5), (Bgr{uint8_t(std::min(255, 200 + T[100][128])), uint8_t(10 + T[100][128]), T[100][128]}));
}

TEST(ScaledSprite, ClippedWalkTakesTheSamePixels) {
  Surface src;
  src.create_blank(31, 17);
  fill_random(src, 3);
  Surface full = solid(64, 64, {0, 0, 0}), part = full;
  draw_scaled(src, full, 30, 30, 137, 90, 33, false);
  const Rect clip{25, 20, 40, 35};
  draw_scaled(src, part, 30, 30, 137, 90, 33, false, &clip);
  // The clip rectangle includes its right and bottom edges, so the comparison runs to them.
  for (int y = clip.top; y <= clip.bottom; ++y)
    for (int x = clip.left; x <= clip.right; ++x) ASSERT_EQ(pixel(full, x, y), pixel(part, x, y));
}

// The walk visits only the columns whose source position lies inside the cell; it must take exactly
// the pixels of the walk that tests every column, at every angle (including the axis-aligned ones,
// where one step is zero), at shrinking and growing scales, clipped or not, in every mode.
TEST(ScaledSprite, NarrowedWalkMatchesThePerPixelWalk) {
  // alpha -1 means no alpha is set; additive selects the light-adding draw.
  struct Mode {
    int32_t trans, alpha;
    bool additive;
  };
  const Mode modes[] = {{kTransCopy, -1, false}, {kTransCopy, 120, false}, {kTransAlpha, -1, false},
                        {kTransLeftUp, -1, false}, {kTransCopy, -1, true}};
  const int32_t scales[][2] = {{100, 100}, {37, 250}, {300, 45}};
  const Rect clip{7, 11, 52, 40};
  for (const Mode& m : modes) {
    Surface src;
    // Mask mode is twice as wide so that its colour half matches the 23 columns of the other
    // modes.
    src.create_blank(m.trans == kTransAlpha ? 46 : 23, 17);
    fill_random(src, 9);
    src.trans_mode = m.trans;
    src.alpha = m.alpha;
    // Rotations from -90 to 345 in steps of 15 include 0, 90, 180, 270 and a negative angle.
    for (const auto& sc : scales)
      for (int32_t rot = -90; rot < 360; rot += 15)
        for (const Rect* c : {static_cast<const Rect*>(nullptr), &clip}) {
          Surface fast = solid(64, 48, {1, 2, 3}), ref = fast;
          draw_scaled(src, fast, 30, 25, sc[0], sc[1], rot, m.additive, c);
          draw_scaled_reference(src, ref, 30, 25, sc[0], sc[1], rot, m.additive, c);
          ASSERT_EQ(fast.pixels, ref.pixels) << "mode " << m.trans << " scale " << sc[0] << "x" << sc[1] << " rot " << rot;
        }
  }
}

}  // namespace
}  // namespace kv::test
