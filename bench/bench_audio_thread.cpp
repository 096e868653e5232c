// The audio thread against a slow disk: a device thread pulls 1024-frame buffers on the device's
// schedule while the music stream's reader sleeps 50 ms on every read and 52 wave channels loop; the
// engine thread meanwhile makes sound calls as a busy script does. Reported (as counters):
//   callback_worst_us  the longest render of one buffer (a buffer lasts 23 ms at 44.1 kHz);
//   late_buffers       buffers whose render took longer than the buffer lasts;
//   underruns          5 ms blocks in which the music's ring had not been filled in time;
//   engine_wait_us     the engine thread's longest sound call (its wait on the mixer).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "sound/mixer.h"

namespace {

using namespace kv::sound;
using Clock = std::chrono::steady_clock;

// A sound read from a disk that answers each read after 50 ms.
class SlowSource final : public Source {
 public:
  size_t read(float* out, size_t count) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (size_t i = 0; i < count; ++i, ++pos_) out[i * 2] = out[i * 2 + 1] = float(0.2 * std::sin(double(pos_) * 0.06));
    return count;
  }
  bool restart() override { return true; }

 private:
  uint64_t pos_ = 0;
};

std::shared_ptr<PcmSound> tone(size_t frames) {
  auto p = std::make_shared<PcmSound>();
  p->samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) p->samples[i * 2] = p->samples[i * 2 + 1] = int16_t(2000 * std::sin(double(i) * 0.05));
  return p;
}

int64_t us_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t).count();
}

void BM_AudioThreadWithSlowDisk(benchmark::State& state) {
  constexpr size_t kBuffer = 1024;
  const auto period = std::chrono::microseconds(kBuffer * 1000000 / 44100);
  int64_t callback_worst = 0, engine_worst = 0, late = 0, buffers = 0, underruns = 0;
  for (auto _ : state) {
    Mixer m(44100);
    m.start_feeder();
    for (int ch = 0; ch < kWaveChannels; ++ch) {
      m.channel_load(ch, tone(4410 + size_t(ch) * 37));
      m.channel_play(ch, true, ch % 30);
    }
    m.stream_start(Stream::Music, std::make_unique<SlowSource>(), true, 0.5f);
    std::atomic<bool> done{false};
    std::thread device([&] {
      std::vector<int16_t> out(kBuffer * 2);
      auto next = Clock::now();
      for (int i = 0; i < 130; ++i) {  // three seconds of buffers
        std::this_thread::sleep_until(next);
        auto t = Clock::now();
        m.render(out.data(), kBuffer);
        int64_t took = us_since(t);
        callback_worst = std::max(callback_worst, took);
        if (took > period.count()) ++late;
        ++buffers;
        next += period;
      }
      done = true;
    });
    int n = 0;
    while (!done) {
      auto t = Clock::now();
      int ch = 1 + n % 49;
      m.channel_set_attenuation(ch, n % 40);
      if (n % 50 == 0) m.channel_play(ch, true, -1);
      m.stream_set_gain(Stream::Music, 0.5f - float(n % 10) * 0.01f);
      (void)m.stream_playing(Stream::Music);
      (void)m.channel_one_shot_playing(0);
      engine_worst = std::max(engine_worst, us_since(t));
      if (n % 100 == 0) m.collect();
      ++n;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    device.join();
    underruns += int64_t(m.late_blocks());
  }
  state.counters["callback_worst_us"] = double(callback_worst);
  state.counters["late_buffers"] = double(late);
  state.counters["buffers"] = double(buffers);
  state.counters["underruns"] = double(underruns);
  state.counters["engine_wait_us"] = double(engine_worst);
}
BENCHMARK(BM_AudioThreadWithSlowDisk)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
