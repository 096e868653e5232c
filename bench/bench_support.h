// Shared set-up of the graphics benchmarks: an 800 x 600 headless engine, random pictures, and the
// memcpy of one 24-bit screen that every result is compared with.
#pragma once
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "graphics/pixel_kernels.h"
#include "graphics/screen.h"

namespace kv::bench {

inline std::unique_ptr<Engine> screen_engine() {
  Options o;
  o.headless = true;
  auto e = std::make_unique<Engine>(platform::make_headless_platform(), o);
  e->app.screen_w = 800;
  e->app.screen_h = 600;
  e->platform.create_window(800, 600);
  create_screen_surfaces(*e);
  return e;
}

inline void randomise(Surface& s, uint32_t seed) {
  std::mt19937 rng(seed);
  for (uint8_t& v : s.pixels) v = uint8_t(rng());
}

// CPU time of this thread in microseconds: other work on the machine does not count.
inline double cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

// One memcpy of an 800 x 600 24-bit screen: the best and the mean CPU microseconds of many runs.
struct MemcpyTime {
  double best = 1e9, mean = 0;
};

inline const MemcpyTime& memcpy_time() {
  static const MemcpyTime t = [] {
    std::vector<uint8_t> a(800 * 600 * 3, 1), b(800 * 600 * 3);
    MemcpyTime r;
    constexpr int kRuns = 300;
    for (int i = 0; i < kRuns; ++i) {
      const double t0 = cpu_us();
      std::memcpy(b.data(), a.data(), a.size());
      benchmark::DoNotOptimize(b.data());
      const double us = cpu_us() - t0;
      r.best = std::min(r.best, us);
      r.mean += us / kRuns;
    }
    return r;
  }();
  return t;
}

// Runs `body` per iteration and reports CPU microseconds per iteration (mean and best) and the
// ratios to the memcpy (best to best, mean to mean). The machine is shared, so the best run is the
// steadier figure; the mean shows the cost under load.
template <typename F>
void measure(benchmark::State& state, F&& body) {
  double total = 0, best = 1e9;
  int64_t n = 0;
  for (auto _ : state) {
    const double t0 = cpu_us();
    body();
    const double us = cpu_us() - t0;
    total += us;
    best = std::min(best, us);
    ++n;
  }
  const double mean = total / double(std::max<int64_t>(1, n));
  const MemcpyTime& m = memcpy_time();
  state.counters["us"] = mean;
  state.counters["best_us"] = best;
  state.counters["memcpy_us"] = m.best;
  state.counters["x_memcpy"] = best / m.best;
  state.counters["x_memcpy_mean"] = mean / m.mean;
}

// Benchmarks of the pixel kernels run once per instruction-set level (argument 0 = scalar ..
// 4 = AVX-512); levels the processor lacks are skipped. Returns false when skipped.
inline bool use_level(benchmark::State& state) {
  const auto level = SimdLevel(state.range(0));
  if (!set_simd_level(level)) {
    state.SkipWithError("instruction set not supported here");
    return false;
  }
  state.SetLabel(simd_level_name(level));
  return true;
}

inline void each_level(benchmark::internal::Benchmark* b) { b->DenseRange(0, int(SimdLevel::Avx512)); }

}  // namespace kv::bench
