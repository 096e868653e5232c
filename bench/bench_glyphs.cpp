// Cost of glyphs: one 26 px cell drawn from the font (uncached) and from the cache, and a full page
// of 23 x 16 characters shown at text speed 0.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "graphics/screen.h"
#include "text/display_text.h"
#include "text/font.h"
#include "text/glyph.h"
#include "text/text_window.h"

namespace {

using namespace kv;

std::unique_ptr<Engine> make_engine() {
  Options o;
  o.headless = true;
  auto e = std::make_unique<Engine>(platform::make_headless_platform(), o);
  e->platform.create_window(e->app.screen_w, e->app.screen_h);
  create_screen_surfaces(*e);
  text_reinit_defaults(*e);
  text_game_start(*e);
  return e;
}

void BM_GlyphUncached(benchmark::State& state) {
  FontEngine f(932);
  GlyphRequest req{"SimHei", 0x88, 0x9F, 26, 26, true, false};
  f.coverage(req);  // faces opened once, as in a running game
  uint8_t trail = 0x9F;
  for (auto _ : state) {
    f.clear_cache();
    req.b2 = trail;
    trail = trail == 0xFC ? 0x9F : uint8_t(trail + 1);
    benchmark::DoNotOptimize(f.coverage(req));
  }
}
BENCHMARK(BM_GlyphUncached);

void BM_GlyphCachedAndBlended(benchmark::State& state) {
  auto e = make_engine();
  GlyphRequest req{"SimHei", 0x88, 0x9F, 26, 26, true, false};
  fonts(*e).coverage(req);
  for (auto _ : state) {
    const uint8_t* cov = fonts(*e).coverage(req);
    blend_glyph(e->text, e->graphics.display, cov, 26, 26, 21, 16, Rgb{}, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GlyphCachedAndBlended);

void BM_FullPageSpeedZero(benchmark::State& state) {
  auto e = make_engine();
  e->text.win.speed = 0;
  std::string page;
  // 23 x 16 cells minus the last, so the page ends without a wrap past the last line.
  for (int i = 0; i < 23 * 16 - 1; ++i) page += i % 2 ? "\x88\x9F" : "\x82\xA0";
  page += "/";
  for (auto _ : state) {
    new_page(*e);
    display_text(*e, page);
  }
  state.SetLabel("one page");
}
BENCHMARK(BM_FullPageSpeedZero)->Unit(benchmark::kMillisecond);

}  // namespace
