// Full composition of a typical scene, and a rotated sprite, on an 800 x 600 screen.
#include "bench_support.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"

namespace kv::bench {
namespace {

Surface picture(int w, int h, int32_t mode, int32_t alpha, uint32_t seed) {
  Surface s;
  s.create_blank(w, h);
  randomise(s, seed);
  s.trans_mode = mode;
  s.alpha = alpha;
  return s;
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> a(800 * 600 * 3, 1), b(800 * 600 * 3);
  measure(state, [&] {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  });
}
BENCHMARK(BM_Memcpy);

// Background, three 300 x 500 standing pictures with mask halves, 30 sprites of 100 x 100 in modes
// 0, 1 and 3 with alpha, and a 760 x 200 text-window colour filter.
void BM_ComposeScene(benchmark::State& state) {
  if (!use_level(state)) return;
  auto e = screen_engine();
  GraphicsState& g = e->graphics;
  randomise(g.background, 1);
  for (int k = 0; k < 3; ++k) {
    StandingPicture& p = g.standing[size_t(k)];
    p.spec = "stand";
    p.surface = picture(600, 500, kTransAlpha, -1, 10 + k);
    p.x = 50 + 250 * k;
    p.y = 100;
  }
  const int32_t modes[] = {kTransLeftUp, kTransAlpha, kTransCopy};
  for (int n = 0; n < 30; ++n) {
    Sprite& s = g.sprites[size_t(n)];
    s.spec = "sp";
    s.visible = 1;
    const int32_t mode = modes[n % 3];
    s.surface = picture(mode == kTransAlpha ? 200 : 100, 100, mode, n % 2 ? 160 : -1, 100 + n);
    s.x = (n * 97) % 700;
    s.y = (n * 53) % 500;
  }
  // The text window's colour filter: d = T[d][c] per channel over 760 x 200 (no text on the page).
  TextState& t = e->text;
  t.window_visible = true;
  t.text_mode = 1;
  t.win.colour = 0x808080;
  t.win.left = 20;
  t.win.top = 380;
  t.win.right = 779;
  t.win.bottom = 579;
  measure(state, [&] { compose(*e, nullptr); });
}
BENCHMARK(BM_ComposeScene)->Apply(each_level);

void BM_RotatedSprite(benchmark::State& state) {
  auto e = screen_engine();
  Surface s = picture(400, 400, kTransCopy, -1, 5);
  measure(state, [&] { draw_scaled(s, e->graphics.compose, 400, 300, 100, 100, 30, false); });
}
BENCHMARK(BM_RotatedSprite);

}  // namespace
}  // namespace kv::bench
