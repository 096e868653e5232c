// The game in a real window: run under an X server (xvfb-run -a -s "-screen 0 1024x768x24"), with the
// renderer SDL picks. One run of a small game reports:
//   page_ms            a page of 200 characters at 10 ms a character, by the game's own timer (2000 due)
//   page_presents_s    frames the window showed per second during that page
//   skip_pages_s       pages of 200 characters per second in skip mode
//   fade_ms            a 1000 ms cross-fade, by the game's timer; fade_frames: frames shown during it
//   first_frame_ms     from making the engine to the first frame the window showed
//   first_command_ms   from making the engine to the first command of *start
// Without a display the benchmark says so and reports nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "app/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 200 double-byte characters of Japanese text in code page 932.
std::string page() {
  static const char* const kChars[] = {"\x82\xa0", "\x82\xa2", "\x82\xa4", "\x8a\xbf", "\x8e\x9a", "\x82\xcd"};
  std::string s;
  for (int i = 0; i < 200; ++i) s += kChars[i % 6];
  return s;
}

std::string make_game() {
  fs::path dir = fs::temp_directory_path() / "kalvoret-bench-window";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream f(dir / "0.txt", std::ios::binary);
  // %9 marks the sections for the probe: 1 started, 2 the page, 3 skip mode, 4 the fade, 5 done.
  // `effectblank 0`: the pause a game keeps after every effect (30 ms unless set) is no part of the
  // fade's own time.
  f << "*define\neffectblank 0\ngame\n*start\nmov %9,1\n"
       "setwindow 8,16,25,10,22,22,2,4,10,0,0,#999999,0,0,639,479\n"
       "wait 300\nmov %9,2\nresettimer\n"
    << page() << "\ngettimer %0\ntextclear\n"
    << "mov %9,3\nwait 20\nresettimer\nfor %2 = 1 to 100\n" << page() << "\\\nnext\ngettimer %3\n"
    << "mov %9,4\nbg black,1\nresettimer\nbg white,10,1000\ngettimer %4\nmov %9,5\nend\n";
  return dir.string();
}

void BM_RealWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display: run under xvfb-run");
    return;
  }
  const std::string dir = make_game();
  for (auto _ : state) {
    kv::Options o;
    o.single_instance = false;
    o.game_dir = dir;
    auto platform = kv::platform::make_sdl_platform();
    if (!platform) {
      state.SkipWithError("SDL cannot open the display");
      break;
    }
    const auto t0 = Clock::now();
    kv::Engine e(std::move(platform), o);
    kv::prepare_folders(e, dir);
    double first_frame = -1, first_command = -1;
    uint64_t frames_at[6] = {};
    int section = 0;
    e.platform.set_poll_probe([&](uint32_t) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      if (first_frame < 0 && e.platform.frames_shown() > 0) first_frame = ms;
      int s = e.vars.num[9];
      if (s == 1 && first_command < 0) first_command = ms;
      if (s == 3 && section != 3) e.app.input.skip_mode = true;
      if (s == 4) e.app.input.skip_mode = false;
      while (section < s && section < 5) frames_at[++section] = e.platform.frames_shown();
    });
    if (kv::run_engine(e) != 0) state.SkipWithError("the game did not end normally");
    // `end` follows the last mark at once: the sections not seen by a poll end now.
    while (section < 5) frames_at[++section] = e.platform.frames_shown();
    const double page_ms = e.vars.num[0], skip_ms = e.vars.num[3], fade_ms = e.vars.num[4];
    state.counters["page_ms"] = page_ms;
    state.counters["page_presents_s"] = page_ms > 0 ? double(frames_at[3] - frames_at[2]) * 1000.0 / page_ms : 0;
    state.counters["skip_pages_s"] = skip_ms > 0 ? 100.0 * 1000.0 / skip_ms : 0;
    state.counters["fade_ms"] = fade_ms;
    state.counters["fade_frames"] = double(frames_at[5] - frames_at[4]);
    state.counters["first_frame_ms"] = first_frame;
    state.counters["first_command_ms"] = first_command;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_RealWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
