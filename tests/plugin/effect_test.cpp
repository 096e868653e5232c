// Effect plug-ins (transition effect 99): the circular-wipe sample runs for its duration on the
// engine's clock and ends on the new screen; the probe shows what the engine passes.
#include <gtest/gtest.h>

#include "graphics/effects.h"
#include "graphics/graphics_fixture.h"
#include "plugin/plugin_fixture.h"
#include "support/test_platform.h"

namespace kv::test {
namespace {

// Headless platform that keeps, for every frame shown, the time and a few pixels of it.
struct Frame {
  uint32_t at;
  Bgr centre, corner;
};

class SamplingPlatform final : public TestPlatform {
 public:
  explicit SamplingPlatform(std::vector<Frame>* out) : out_(out) {}
  void present(const platform::FrameView& f, int, int, int, int) override {
    auto at = [&](int x, int y) {
      const uint8_t* p = f.bits + size_t(f.height - 1 - y) * size_t(f.stride) + size_t(x) * 3;
      return Bgr{p[0], p[1], p[2]};
    };
    out_->push_back({now_, at(f.width / 2, f.height / 2), at(0, 0)});
  }

 private:
  std::vector<Frame>* out_;
};

TEST(EffectPlugin, CircleWipeRunsItsDurationAndEndsOnTheNewScreen) {
  // Old screen black, new screen white; the wipe grows from the centre ("in") or closes in from
  // the edges ("out").
  struct Case {
    const char* options;
    Bgr early_centre, early_corner;  // a frame a quarter of the way through
  };
  constexpr Bgr kBlack{0, 0, 0}, kWhite{255, 255, 255};
  for (const Case c : {Case{"", kWhite, kBlack}, Case{"/out", kBlack, kWhite}}) {
    std::vector<Frame> frames;
    RunOptions o;
    o.make_platform = [&frames] { return std::make_unique<SamplingPlatform>(&frames); };
    PluginGame game(game_body(std::string("resettimer\nbg #ffffff,99,800,\"circlewipe.dll") + c.options +
                              "\"\ngettimer %1"),
                    {{"circlewipe.so", sample_plugin("circlewipe")}});
    auto r = game.run(o);
    ASSERT_TRUE(r.ok()) << describe(r);
    // 800 ms of frames, at most one frame late, then the effect blank of 30 ms.
    EXPECT_GE(r.num(1), 800 + 30);
    EXPECT_LE(r.num(1), 800 + 16 + 30);
    const Surface& d = r.engine->graphics.display;
    EXPECT_EQ(d.pixels, r.engine->graphics.compose.pixels);
    EXPECT_EQ(pixel(d, 0, 0), kWhite);
    // Frames in between show the circle.
    const uint32_t start = frames.back().at - uint32_t(r.num(1));
    int quarter = 0;
    for (const Frame& f : frames) {
      if (f.at < start + 150 || f.at > start + 250) continue;
      ++quarter;
      EXPECT_EQ(f.centre, c.early_centre) << c.options << " at " << f.at - start;
      EXPECT_EQ(f.corner, c.early_corner) << c.options << " at " << f.at - start;
    }
    EXPECT_GE(quarter, 5) << c.options;
  }
}

TEST(EffectPlugin, ReceivesLibraryOptionsClampedAreaAndDuration) {
  PluginGame game(game_body("effect 40,99,400,\"probe.dll/a/b\"\n"
                            "bg #102030,40\n"
                            "effect 41,99,100,\"probe.dll\"\n"
                            "lsp 1,\":c;a.bmp\",-20,470\nprint 41\n"),
                  {{"probe.so", fixture_plugin("probe")}, {"a.bmp", encode_bmp(solid(50, 30, {1, 2, 3}))}});
  ProbeLog log(game.dir.path() + "/probe.so");
  auto r = game.run();
  ASSERT_TRUE(r.ok()) << describe(r);
  // effect:OPTIONS:AREA:DURATION:window has no pixels:display DC matches:compose DC matches. The
  // area is the dirty rectangle cut to the screen.
  EXPECT_EQ(log.text(), "effect:a/b:0,0,639,479:400:1:1:1|effect::0,470,31,479:100:1:1:1");
  EXPECT_EQ(pixel(r.engine->graphics.display, 5, 5), (Bgr{0x30, 0x20, 0x10}));
}

// A library that loads but offers no usable Effect is an error; one that cannot be loaded at all is
// replaced by a cross-fade (the effects tests cover that).
TEST(EffectPlugin, MissingEffectIsTheError) {
  for (const char* lib : {"snow.dll", "probe_v2.dll"}) {
    PluginGame game(game_body(std::string("bg #ffffff,99,100,\"") + lib + "\""),
                    {{"snow.so", sample_plugin("snow")}, {"probe_v2.so", fixture_plugin("probe_v2")}});
    auto r = game.run();
    ASSERT_TRUE(r.error) << lib;
    EXPECT_EQ(r.error->title, "エラー");
    EXPECT_EQ(r.error->message, "エフェクトに指定したDLLが不正です") << lib;
  }
}

}  // namespace
}  // namespace kv::test
