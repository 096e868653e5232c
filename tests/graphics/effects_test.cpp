#include <gtest/gtest.h>

#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics_fixture.h"

namespace kv::test {
namespace {

// Counts the frames presented and the virtual time an operation takes.
struct Timed {
  uint32_t ms = 0;
};

template <typename F>
Timed time_of(Engine& e, F&& f) {
  const uint32_t start = e.platform.now_ms();
  f();
  return {e.platform.now_ms() - start};
}

TEST(Effects, StepEffectsLastTheirDurationPlusTheBlank) {
  struct Case {
    int32_t type;
    int32_t ms;
    uint32_t expected;
  };
  // 2-5: 16 steps of d/16; 6: 49 steps of d/48 on a 640 screen; 8: 43 steps of d*480/20160.
  const Case cases[] = {
      {2, 1600, 1600 + 30}, {5, 1600, 1600 + 30}, {6, 4800, 49 * 100 + 30},
      {8, 2016, 43 * 48 + 30}, {1, 1600, 0}, {90, 1000, 1000 + 30},
  };
  for (const Case& c : cases) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    EXPECT_EQ(time_of(e, [&] { display(e, c.type, c.ms, "", nullptr); }).ms, c.expected) << "type " << c.type;
  }
}

TEST(Effects, SpeedAndSkipAdjustTheDuration) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  e.graphics.effect_speed = 1;
  EXPECT_EQ(time_of(e, [&] { display(e, 2, 1600, "", nullptr); }).ms, 800u + 30);
  e.graphics.effect_speed = 2;
  EXPECT_EQ(time_of(e, [&] { display(e, 10, 1000, "", nullptr); }).ms, 0u);
  e.graphics.effect_speed = 0;
  e.app.input.skip_mode = true;
  EXPECT_EQ(time_of(e, [&] { display(e, 2, 1600, "", nullptr); }).ms, 16u * 12 + 30);  // d = 200, steps of 12
  e.graphics.effect_cut = true;
  EXPECT_EQ(time_of(e, [&] { display(e, 2, 1600, "", nullptr); }).ms, 0u);
}

TEST(Effects, CrossfadeEndsOnTheNewPicture) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  fill_random(e.graphics.display, 1);
  fill_random(e.graphics.compose, 2);
  const Timed t = time_of(e, [&] { display(e, 10, 1024, "", nullptr); });
  EXPECT_EQ(e.graphics.display.pixels, e.graphics.compose.pixels);
  EXPECT_EQ(t.ms, 1024u + 30);
}

// The pixel effects take their level from the time since they began: the whole effect lasts its
// duration, also when the duration is short of a millisecond per level or not a multiple of it.
TEST(Effects, PixelEffectsLastTheirDuration) {
  Surface mask;
  mask.create_blank(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) set_pixel(mask, x, y, {uint8_t(x * 16 + y), 0, 0});
  RunOptions o;
  o.files["mask.bmp"] = encode_bmp(mask);
  struct Case {
    int32_t type;
    int32_t ms;
    int32_t speed;
    uint32_t expected;
  };
  const Case cases[] = {
      {10, 1000, 0, 1000 + 30}, {10, 1000, 1, 500 + 30}, {10, 200, 0, 200 + 30}, {10, 37, 0, 37 + 30},
      {15, 1000, 0, 1000 + 30}, {15, 200, 0, 200 + 30}, {18, 500, 0, 500 + 30},  {18, 1000, 1, 500 + 30},
      {18, 300, 0, 300 + 30},
  };
  for (const Case& c : cases) {
    auto r = run_script(game_body(""), o);
    Engine& e = *r.engine;
    fill_random(e.graphics.display, 1);
    fill_random(e.graphics.compose, 2);
    e.graphics.effect_speed = c.speed;
    const Timed t = time_of(e, [&] { display(e, c.type, c.ms, "mask.bmp", nullptr); });
    EXPECT_EQ(t.ms, c.expected) << "type " << c.type << ", " << c.ms << " ms, speed " << c.speed;
    EXPECT_EQ(e.graphics.display.pixels, e.graphics.compose.pixels) << "type " << c.type;
  }
}

TEST(Effects, MosaicOutLeavesBlocksAndMarksTheScreen) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  fill_random(e.graphics.display, 1);
  e.graphics.compose.fill_all(0xFFFFFF);
  const Timed t = time_of(e, [&] { display(e, 16, 1000, "", nullptr); });
  EXPECT_EQ(t.ms, 600u + 30);
  EXPECT_FALSE(e.graphics.dirty.empty());
  // Blocks of 160: a block's pixels all share the colour of its bottom-left buffer pixel.
  EXPECT_EQ(pixel(e.graphics.display, 0, 479), pixel(e.graphics.display, 159, 320));
  display(e, 17, 1000, "", nullptr);
  EXPECT_EQ(e.graphics.display.pixels, e.graphics.compose.pixels);
}

TEST(Effects, Errors) {
  struct Case {
    int32_t type;
    const char* image;
    const char* message;
  };
  const Case cases[] = {
      {-1, "", "未定義のエフェクトを使いました"},
      {18, "", "エフェクトの三番目の画像指定がありません。"},
      {15, "", "エフェクトの三番目の画像指定がありません。"},
      {42, "", "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
  };
  for (const Case& c : cases) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    try {
      display(e, c.type, 100, c.image, nullptr);
      ADD_FAILURE() << "no error for " << c.type;
    } catch (const ScriptError& err) {
      EXPECT_EQ(err.title, "エラー");
      EXPECT_EQ(err.message, c.message);
    }
  }
}

TEST(Quake, FrameCountsAndDurations) {
  // The commands read their arguments and run to the end.
  for (const char* script : {"quakex 3,960", "quakey 2,640", "quake 4,250", "flushout 270", "yugami 27"}) {
    auto r = run_script(game_body(std::string(script) + "\n"));
    ASSERT_TRUE(r.ok()) << script << ": " << describe(r);
  }
  // Frames: quakex n gives 16n frames; counted by the time each frame holds.
  auto r = idle_engine();
  Engine& e = *r.engine;
  EXPECT_EQ(time_of(e, [&] { quake_axis(e, true, 3, 960); }).ms, 48u * 20);
  EXPECT_EQ(time_of(e, [&] { quake_axis(e, false, 2, 640); }).ms, 32u * 20);
  EXPECT_EQ(time_of(e, [&] { quake(e, 4, 250); }).ms, 200u);
  EXPECT_EQ(time_of(e, [&] { flushout(e, 270); }).ms, 28u * 10);
  EXPECT_EQ(pixel(e.graphics.display, 5, 5), (Bgr{255, 255, 255}));
}

}  // namespace
}  // namespace kv::test
