// Shared set-up of the graphics benchmarks: an 800 x 600 headless engine, random pictures, and the
// memcpy of one 24-bit screen that every result is compared with.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/engine.h"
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

// Microseconds of one memcpy of an 800 x 600 24-bit screen, the best of many runs.
inline double memcpy_us() {
  static const double us = [] {
    std::vector<uint8_t> a(800 * 600 * 3, 1), b(800 * 600 * 3);
    double best = 1e9;
    for (int i = 0; i < 200; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      std::memcpy(b.data(), a.data(), a.size());
      benchmark::DoNotOptimize(b.data());
      auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return best;
  }();
  return us;
}

// Runs `body` per iteration and reports microseconds per iteration and the ratio to the memcpy.
template <typename F>
void measure(benchmark::State& state, F&& body) {
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    ++n;
  }
  const double per = total / double(std::max<int64_t>(1, n));
  state.counters["us"] = per;
  state.counters["memcpy_us"] = memcpy_us();
  state.counters["x_memcpy"] = per / memcpy_us();
}

}  // namespace kv::bench
