// Mixing cost: 52 wave channels playing at once (each with its own volume, decoded from sounds at
// other rates and resampled when loaded), plus the streamed music's resampling, per second of audio.
// Reported as CPU time per second of mixed sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_file.h"

namespace {

using namespace kv::sound;

std::shared_ptr<PcmSound> tone(size_t frames, double freq) {
  auto p = std::make_shared<PcmSound>();
  p->samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i)
    p->samples[i * 2] = p->samples[i * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * freq * double(i) / 44100));
  return p;
}

// One second of audio from 52 looping channels at different volumes.
void BM_Mix52Channels(benchmark::State& state) {
  Mixer m(44100);
  for (int ch = 0; ch < kWaveChannels; ++ch) {
    m.channel_load(ch, tone(44100 / 3 + size_t(ch) * 97, 200.0 + ch * 10));
    m.channel_play(ch, true, ch % 40);
  }
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    for (int block = 0; block < 44100 / 1024 + 1; ++block) m.render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("per second of audio");
}
BENCHMARK(BM_Mix52Channels)->Unit(benchmark::kMillisecond);

// Streaming resampling of one 22.05 kHz stereo sound to 44.1 kHz, one second of output.
void BM_ResampleStream(benchmark::State& state) {
  Resampler rs(22050, 44100);
  std::vector<float> in(2 * 22050), out(2 * 44200);
  for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(double(i) * 0.01));
  for (auto _ : state) {
    size_t used = 0;
    benchmark::DoNotOptimize(rs.process(in.data(), 22050, false, out.data(), 44200, &used));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("per second of audio");
}
BENCHMARK(BM_ResampleStream)->Unit(benchmark::kMillisecond);

}  // namespace
