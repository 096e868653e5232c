// Saving and loading a game with a full scene (a background, three standing pictures, 1000 sprites,
// 256 rotated sprites) and 4096 variables, fsync included; and the share of the file write and its
// fsync on this machine's disk. Then the save point the run loop takes at the top of every page, on
// a page with 50 sprites and a declared array of 100,000 elements: unchanged since the last page,
// after the script changed one element, after a sprite moved; and the memory that 100 such pages
// kept for rollback hold together.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "app/startup.h"
#include "bench_game.h"
#include "graphics/bmp_file.h"
#include "persist/atomic_file.h"
#include "persist/save_game.h"
#include "persist/save_paths.h"
#include "persist/save_point.h"
#include "script/arrays.h"

namespace {

namespace fs = std::filesystem;

std::string picture(int w, int h) {
  kv::Surface s;
  s.create_blank(w, h);
  for (size_t k = 0; k < s.pixels.size(); ++k) s.pixels[k] = uint8_t(k * 7);
  return kv::encode_bmp(s);
}

struct Game {
  std::string dir;
  std::unique_ptr<kv::Engine> engine;
};

// A game whose script builds the full scene and ends; the engine is kept to save and load from.
Game make_game() {
  Game g;
  g.dir = (fs::temp_directory_path() / ("kv-bench-save-" + std::to_string(getpid()))).string();
  fs::create_directories(g.dir);
  std::ofstream(g.dir + "/bg.bmp", std::ios::binary) << picture(640, 480);
  std::ofstream(g.dir + "/st.bmp", std::ios::binary) << picture(200, 400);
  std::ofstream(g.dir + "/sp.bmp", std::ios::binary) << picture(32, 32);
  std::ofstream(g.dir + "/0.txt", std::ios::binary)
      << "*define\ngame\n*start\nbg \"bg.bmp\",1\nld l,\"st.bmp\",1\nld c,\"st.bmp\",1\nld r,\"st.bmp\",1\n"
         "for %0=0 to 999\nlsp %0,\"sp.bmp\",%0,%0\nnext\n"
         "for %0=0 to 255\nlsp2 %0,\"sp.bmp\",320,240,100,100,%0\nnext\nprint 1\nend\n";
  kv::Options o;
  o.headless = true;
  o.single_instance = false;
  o.game_dir = g.dir;
  g.engine = std::make_unique<kv::Engine>(kv::platform::make_headless_platform(), o);
  kv::prepare_folders(*g.engine, g.dir);
  kv::run_engine(*g.engine);
  kv::Engine& e = *g.engine;
  e.vars.border = 4096;
  for (int i = 0; i < 4096; ++i) {
    e.vars.num[size_t(i)] = i * 31;
    e.vars.str[size_t(i)] = "variable text " + std::to_string(i);
  }
  for (int k = 0; k < 16; ++k) e.text.lookback.pages.push_back(std::string(400, 'a'));
  kv::take_save_point(e);
  return g;
}

Game& game() {
  static Game g = make_game();
  return g;
}

void BM_SaveFullScene(benchmark::State& state) {
  kv::Engine& e = *game().engine;
  for (auto _ : state) {
    kv::take_save_point(e);
    if (!kv::save_game(e, 1)) state.SkipWithError("save failed");
  }
  state.counters["bytes"] = double(fs::file_size(kv::save_path(e, "save1.dat")));
}
BENCHMARK(BM_SaveFullScene)->Unit(benchmark::kMillisecond);

void BM_LoadFullScene(benchmark::State& state) {
  kv::Engine& e = *game().engine;
  kv::take_save_point(e);
  kv::save_game(e, 2);
  for (auto _ : state) {
    if (!kv::load_game(e, 2)) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadFullScene)->Unit(benchmark::kMillisecond);

// The file write alone, crash-safe (fsync of the file and the folder) and without any fsync: the
// difference is what the disk's flush costs.
void BM_WriteSaveFileSynced(benchmark::State& state) {
  kv::Engine& e = *game().engine;
  const std::string bytes = kv::save_point_bytes(e);
  const std::string path = game().dir + "/synced.dat";
  for (auto _ : state) kv::write_file_atomic(path, bytes);
}
BENCHMARK(BM_WriteSaveFileSynced)->Unit(benchmark::kMillisecond);

void BM_WriteSaveFileUnsynced(benchmark::State& state) {
  kv::Engine& e = *game().engine;
  const std::string bytes = kv::save_point_bytes(e);
  const std::string path = game().dir + "/unsynced.dat";
  for (auto _ : state) {
    int fd = ::open((path + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) state.SkipWithError("write");
    ::close(fd);
    ::rename((path + ".tmp").c_str(), path.c_str());
  }
}
BENCHMARK(BM_WriteSaveFileUnsynced)->Unit(benchmark::kMillisecond);

// A page of a typical scene: a background, 50 sprites, a 100,000-element array the script filled.
std::unique_ptr<kv::Engine> make_page() {
  const std::string dir = (fs::temp_directory_path() / ("kv-bench-page-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  std::ofstream(dir + "/bg.bmp", std::ios::binary) << picture(640, 480);
  std::ofstream(dir + "/sp.bmp", std::ios::binary) << picture(32, 32);
  std::ofstream(dir + "/0.txt", std::ios::binary)
      << "*define\ndim ?0[99999]\ngame\n*start\nbg \"bg.bmp\",1\n"
         "for %0=0 to 49\nlsp %0,\"sp.bmp\",%0*10,%0*5\nnext\n"
         "for %0=0 to 99999 step 97\nmov ?0[%0],%0\nnext\nprint 1\nend\n";
  auto e = kv::bench::headless_game(dir);
  kv::run_engine(*e);
  return e;
}

kv::Engine& page() {
  static std::unique_ptr<kv::Engine> e = make_page();
  return *e;
}

void BM_SavePointUnchangedPage(benchmark::State& state) {
  kv::Engine& e = page();
  kv::take_save_point(e);
  for (auto _ : state) kv::take_save_point(e);
}
BENCHMARK(BM_SavePointUnchangedPage)->Unit(benchmark::kMicrosecond);

// The script wrote one element since the last save point (`mov ?0[5],n`).
kv::ArrayRef element_ref(int32_t index) {
  kv::ArrayRef ref;
  ref.number = 0;
  ref.count = 1;
  ref.index[0] = index;
  return ref;
}

void BM_SavePointAfterArrayWrite(benchmark::State& state) {
  kv::Engine& e = page();
  const kv::ArrayRef ref = element_ref(5);
  int32_t n = 0;
  for (auto _ : state) {
    kv::array_element(e, ref) = ++n;
    kv::take_save_point(e);
  }
}
BENCHMARK(BM_SavePointAfterArrayWrite)->Unit(benchmark::kMicrosecond);

// The whole page taken and encoded, sharing nothing: what every save point cost when each one was a
// complete saved game.
void BM_SavePointTakenWhole(benchmark::State& state) {
  kv::Engine& e = page();
  for (auto _ : state) {
    const kv::SavePointRef p = kv::capture_save_point(e, e.script.pos, nullptr);
    benchmark::DoNotOptimize(kv::encode_save_point(*p));
  }
}
BENCHMARK(BM_SavePointTakenWhole)->Unit(benchmark::kMicrosecond);

// A sprite moved since the last save point (`msp`).
void BM_SavePointAfterSpriteMove(benchmark::State& state) {
  kv::Engine& e = page();
  int32_t n = 0;
  for (auto _ : state) {
    e.graphics.sprites[10].x = ++n & 255;
    kv::take_save_point(e);
  }
}
BENCHMARK(BM_SavePointAfterSpriteMove)->Unit(benchmark::kMicrosecond);

// 100 pages of the rollback, each after one array element and one sprite changed: the memory the
// points hold together, against 100 separate copies of the page's saved game.
void BM_RollbackMemory100Pages(benchmark::State& state) {
  kv::Engine& e = page();
  size_t held = 0;
  for (auto _ : state) {
    std::vector<kv::SavePointRef> points;
    for (int32_t k = 0; k < 100; ++k) {
      kv::array_element(e, element_ref(k * 997)) = k;
      e.graphics.sprites[size_t(k % 50)].y = k;
      kv::take_save_point(e);
      points.push_back(e.persist.saves.point);
    }
    std::vector<const kv::SavePoint*> raw;
    for (const auto& p : points) raw.push_back(p.get());
    held = kv::save_points_memory(raw);
  }
  state.counters["held_bytes"] = double(held);
  state.counters["copies_bytes"] = 100.0 * double(kv::save_point_bytes(e).size());
}
BENCHMARK(BM_RollbackMemory100Pages)->Unit(benchmark::kMillisecond);

}  // namespace
