// Script throughput: a `for` loop of 10 million iterations whose body adds to a variable and tests a
// condition, run headless through the whole engine (run loop, dispatcher, readers).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "app/startup.h"
#include "bench_game.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLoopScript =
    "*define\ngame\n*start\n"
    "for %0=1 to 10000000\n"
    "add %1,1\n"
    "if %1 < 0 mov %2,1\n"
    "next\n"
    "end\n";

std::string make_game(const char* script) {
  std::string dir = (fs::temp_directory_path() / ("kv-bench-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  std::ofstream(dir + "/0.txt", std::ios::binary) << script;
  return dir;
}

int32_t run_game(const std::string& dir) {
  auto e = kv::bench::headless_game(dir);
  int status = kv::run_engine(*e);
  if (status != 0) return -1;
  return e->vars.num[1];
}

void BM_ForLoopTenMillion(benchmark::State& state) {
  std::string dir = make_game(kLoopScript);
  for (auto _ : state) {
    int32_t result = run_game(dir);
    if (result != 10000000) state.SkipWithError("the loop did not run 10 million times");
    benchmark::DoNotOptimize(result);
  }
  fs::remove_all(dir);
  state.counters["iterations/s"] = benchmark::Counter(1e7, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ForLoopTenMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
