// One frame of the cross-fade and of the soft mask fade on an 800 x 600 screen.
#include "bench_support.h"
#include "graphics/effect_frames.h"

namespace kv::bench {
namespace {

void BM_CrossfadeFrame(benchmark::State& state) {
  if (!use_level(state)) return;
  auto e = screen_engine();
  GraphicsState& g = e->graphics;
  randomise(g.display, 1);
  randomise(g.compose, 2);
  // The work surface starts as a copy of the display's pixels.
  g.work.pixels = g.display.pixels;
  const Rect all{0, 0, 799, 599};
  int level = 1;
  measure(state, [&] {
    crossfade_frame(g.work, g.compose, g.display, all, uint8_t(level), level & 1);
    // The level runs 1 to 254 and wraps: at 254, 254 % 254 + 1 gives 1. `level & 1` alternates the
    // last argument between runs.
    level = level % 254 + 1;
  });
}
BENCHMARK(BM_CrossfadeFrame)->Apply(each_level);

void BM_CrossfadeFrameReference(benchmark::State& state) {
  auto e = screen_engine();
  GraphicsState& g = e->graphics;
  randomise(g.display, 1);
  randomise(g.compose, 2);
  g.work.pixels = g.display.pixels;
  const Rect all{0, 0, 799, 599};
  // The reference version runs at the fixed level 100 for comparison.
  measure(state, [&] { crossfade_frame_reference(g.work, g.compose, g.display, all, 100, 1); });
}
BENCHMARK(BM_CrossfadeFrameReference);

void BM_SoftMaskFrame(benchmark::State& state) {
  if (!use_level(state)) return;
  auto e = screen_engine();
  GraphicsState& g = e->graphics;
  randomise(g.display, 1);
  randomise(g.compose, 2);
  randomise(g.work, 3);
  // The display is copied before timing; the done map starts with one zero byte per pixel of the
  // screen.
  const Surface old = g.display;
  std::vector<uint8_t> done(800 * 600, 0);
  const Rect all{0, 0, 799, 599};
  measure(state, [&] { soft_mask_frame(g.display, g.compose, old, g.work, done, all, 200); });
}
BENCHMARK(BM_SoftMaskFrame)->Apply(each_level);

}  // namespace
}  // namespace kv::bench
