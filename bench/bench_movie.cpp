// Movie decoding: a 640x480 MPEG-1 movie (made with the ffmpeg program at start-up) decoded and
// converted into a 640x480 display surface on one core. The counter `x_real_time` is how many times
// faster than its own playing time the movie decodes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/surface.h"
#include "movie/movie_decoder.h"

namespace {

constexpr int kSeconds = 10;

const std::string& movie_bytes() {
  static const std::string bytes = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kalvoret_bench_movie.mpg";
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=640x480:r=30:d=" +
                      std::to_string(kSeconds) +
                      " -f lavfi -i sine=frequency=440:sample_rate=44100:d=" + std::to_string(kSeconds) +
                      " -c:v mpeg1video -b:v 2500k -c:a mp2 -b:a 192k -f mpeg " + path;
    if (std::system(cmd.c_str()) != 0) return std::string();
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return b;
  }();
  return bytes;
}

void BM_DecodeMpeg1IntoDisplay(benchmark::State& state) {
  if (movie_bytes().empty()) {
    state.SkipWithError("the ffmpeg program could not make the movie");
    return;
  }
  kv::Surface display;
  display.create_blank(640, 480);
  int64_t frames = 0;
  for (auto _ : state) {
    kv::MovieBytes b;
    b.memory = movie_bytes();
    std::string error;
    auto d = kv::MovieDecoder::open(std::move(b), &error);
    if (!d) {
      state.SkipWithError(error.c_str());
      return;
    }
    while (d->decode_packet() || !d->pictures().empty()) {
      while (!d->pictures().empty()) {
        kv::MovieFrame f = d->pictures().front();
        d->pictures().pop_front();
        d->convert(f, display.row(0), -display.stride, 640, 480);
        kv::MovieDecoder::release(f);
        ++frames;
      }
      d->sounds().clear();
    }
    benchmark::DoNotOptimize(display.pixels.data());
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  // Movie seconds decoded per second of CPU time (one thread: one core).
  state.counters["x_real_time"] =
      benchmark::Counter(double(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMpeg1IntoDisplay)->Unit(benchmark::kMillisecond);

}  // namespace
