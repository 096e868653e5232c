// Coverage-guided autoplay on the generated branching game of 1,000 labels behind a title menu loop:
// twenty routes in one process, as `--autoplay --runs 20` plays them. Reports the share of labels the
// routes reached together and the time they took.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/branching_game.h"
#include "app/autoplay.h"
#include "bench_game.h"

namespace {

namespace fs = std::filesystem;

void BM_AutoplayTwentyRoutes(benchmark::State& state) {
  const std::string dir = (fs::temp_directory_path() / ("kv-bench-autoplay-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  const kv::test::BranchingGame game = kv::test::make_branching_game(1000, 6);
  std::ofstream(dir + "/0.txt", std::ios::binary) << game.script;
  const std::string cwd = fs::current_path().string();
  double share = 0;
  for (auto _ : state) {
    fs::remove(dir + "/save1.dat");
    auto memory = std::make_shared<kv::AutoplayMemory>();
    size_t labels = 0;
    for (uint32_t route = 0; route < 20; ++route) {
      auto engine = kv::bench::headless_game(dir);
      kv::Engine& e = *engine;
      e.options.autoplay = true;
      e.options.autoclick_ms = 50;
      e.options.exit_after_ms = 3600000;
      if (::chdir(e.app.program_dir.c_str()) != 0) state.SkipWithError("chdir");
      kv::autoplay_begin_route(e, memory, route);
      kv::run_engine(e);
      kv::autoplay_end_route(e);
      labels = e.script.labels.size();
    }
    size_t reached = 0;
    for (const auto& [name, count] : memory->reached) reached += count > 0;
    share = labels ? double(reached) / double(labels) : 0;
  }
  if (::chdir(cwd.c_str()) != 0) state.SkipWithError("chdir back");
  fs::remove_all(dir);
  state.counters["labels"] = game.labels;
  state.counters["reached_percent"] = 100 * share;
}
BENCHMARK(BM_AutoplayTwentyRoutes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
