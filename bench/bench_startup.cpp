// Start-up on a big script: a generated game of about 10 MB (labels, display text, jumps, calls,
// numeric and string commands, a define block with aliases and user-defined commands) is written to a
// temporary game folder; each iteration creates a headless engine and runs it until the first command
// of *start, `end`, has run. Reported per iteration: the CPU and wall time from engine creation to the
// end of that run, the growth of the process's peak resident memory during it, and the engine's own
// byte counts of the script buffer, the command cache, the label table and the read flags.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/engine.h"
#include "app/startup.h"
#include "bench_game.h"

namespace {

namespace fs = std::filesystem;

// A line of Japanese display text in code page 932: hiragana, a few kanji and punctuation.
void append_text_line(std::string& out, std::mt19937& rng) {
  static const char* const kWords[] = {"\x82\xa0\x82\xa2\x82\xa4",  // あいう
                                       "\x8a\xbf\x8e\x9a",          // 漢字
                                       "\x82\xcd\x82\xa2",          // はい
                                       "\x82\xbb\x82\xea\x82\xc5",  // それで
                                       "\x81\x41",                  // 、
                                       "\x8d\xa1\x93\xfa\x82\xcd",  // 今日は
                                       "\x90\xe6\x90\xb6",          // 先生
                                       "\x82\xc6\x82\xa4\x82\xb5\x82\xc4"};  // どうして
  int words = 6 + int(rng() % 14);
  for (int i = 0; i < words; ++i) out += kWords[rng() % 8];
  out += rng() % 3 == 0 ? "\\\n" : "@\n";
}

// The body of a scene: text with a few commands between the lines.
void append_scene(std::string& out, std::mt19937& rng, int scene, int scenes) {
  out += "*scene" + std::to_string(scene) + "\n";
  int lines = 16 + int(rng() % 30);
  for (int i = 0; i < lines; ++i) {
    switch (rng() % 12) {
      case 0: out += "mov %" + std::to_string(10 + rng() % 90) + "," + std::to_string(rng() % 1000) + "\n"; break;
      case 1: out += "add %" + std::to_string(10 + rng() % 90) + ",%" + std::to_string(10 + rng() % 90) + "\n"; break;
      case 2:
        out += "if %" + std::to_string(10 + rng() % 90) + " >= " + std::to_string(rng() % 10) + " goto *scene" +
               std::to_string(rng() % scenes) + "\n";
        break;
      case 3: out += "gosub *common" + std::to_string(rng() % 20) + "\n"; break;
      case 4: out += "mov $" + std::to_string(rng() % 50) + ",\"chara" + std::to_string(rng() % 30) + "\"\n"; break;
      case 5: out += "bg \"bg\\room" + std::to_string(rng() % 40) + ".jpg\",10,500\n"; break;
      case 6: out += "lsp 1,\":a;chr\\face" + std::to_string(rng() % 40) + ".bmp\",120,40:print 1\n"; break;
      case 7: out += "wait 300:playstop:dwave 1,\"voice\\v" + std::to_string(rng() % 9000) + ".wav\"\n"; break;
      default: append_text_line(out, rng);
    }
  }
  out += "goto *scene" + std::to_string((scene + 1) % scenes) + "\n\n";
}

// About `bytes` of script with a realistic define block; *start runs `end` first.
std::string make_script(size_t bytes) {
  std::mt19937 rng(1234);
  std::string s = ";mode800,value200\n*define\ncaption \"big game\"\n";
  for (int i = 0; i < 40; ++i) s += "numalias flag" + std::to_string(i) + "," + std::to_string(100 + i) + "\n";
  for (int i = 0; i < 20; ++i) s += "stralias pic" + std::to_string(i) + ",\"pic\\p" + std::to_string(i) + ".bmp\"\n";
  for (int i = 0; i < 12; ++i) s += "defsub usr" + std::to_string(i) + "\n";
  s += "savenumber 20\nrmenu \"save\",save,\"load\",load,\"skip\",skip,\"end\",end\ngame\n*start\nend\n";
  for (int i = 0; i < 12; ++i) s += "*usr" + std::to_string(i) + "\ngetparam %1\nreturn\n";
  for (int i = 0; i < 20; ++i) s += "*common" + std::to_string(i) + "\nmov %5,1\nreturn\n";
  // Scenes average about 1.7 KB, so 10 MB hold about 6,000 labels (the table holds 10,000). Jumps go
  // to scenes of the first pass's count, which the second pass (with the same random sequence) has.
  int scenes = 1;
  const std::string head = s;
  for (int pass = 0; pass < 2; ++pass) {
    s = head;
    rng.seed(1234);
    int i = 0;
    for (; s.size() < bytes; ++i) append_scene(s, rng, i, scenes);
    scenes = i;
  }
  return s;
}

std::string make_game(const std::string& script, const char* tag) {
  std::string dir = (fs::temp_directory_path() / ("kv-bench-start-" + std::string(tag) + "-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  std::ofstream(dir + "/0.txt", std::ios::binary) << script;
  return dir;
}

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), or -1.
long status_kb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::strtol(line + n + 1, nullptr, 10);
  std::fclose(f);
  return value;
}

// Resets the peak resident size to the current one (Linux 4.0 and later); false when not possible.
bool reset_peak_rss() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

struct ScriptBytes {
  size_t buffer = 0, cache = 0, labels = 0, read_flags = 0;
};

ScriptBytes script_bytes(const kv::ScriptState& s) {
  ScriptBytes b;
  b.buffer = s.buffer.capacity();
  b.cache = s.command_cache.memory_bytes();
  b.labels = s.labels.capacity() * sizeof(kv::Label);
  for (const kv::Label& l : s.labels)
    if (l.name.capacity() > 15) b.labels += l.name.capacity() + 1;
  // Each index node holds a name, a position and the next pointer and hash; plus the bucket array.
  b.labels += s.label_index.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(int32_t)) +
              s.label_index.bucket_count() * sizeof(void*);
  b.read_flags = s.read_flags.capacity();
  return b;
}

void run_start_up(benchmark::State& state, size_t bytes, const char* tag) {
  std::string script = make_script(bytes);
  std::string dir = make_game(script, tag);
  double cpu_total = 0, wall_total = 0, cpu_best = 1e9;
  long rss_growth_max = 0;
  ScriptBytes last;
  int64_t runs = 0;
  for (auto _ : state) {
    bool peak_reset = reset_peak_rss();
    long rss_before = status_kb("VmRSS");
    const double cpu0 = cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    {
      auto engine = kv::bench::headless_game(dir);
      kv::Engine& e = *engine;
      int status = kv::run_engine(e);
      const double cpu = cpu_seconds() - cpu0;
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
      if (status != 0) state.SkipWithError("the generated game did not end normally");
      if (peak_reset) rss_growth_max = std::max(rss_growth_max, status_kb("VmHWM") - rss_before);
      last = script_bytes(e.script);
      cpu_total += cpu;
      wall_total += wall;
      cpu_best = std::min(cpu_best, cpu);
      ++runs;
    }
  }
  fs::remove_all(dir);
  const double n = double(std::max<int64_t>(1, runs));
  state.counters["script_MB"] = double(script.size()) / 1e6;
  state.counters["cpu_ms"] = cpu_total / n * 1e3;
  state.counters["cpu_best_ms"] = cpu_best * 1e3;
  state.counters["wall_ms"] = wall_total / n * 1e3;
  state.counters["peak_rss_growth_MB"] = double(rss_growth_max) / 1e3;
  state.counters["buffer_MB"] = double(last.buffer) / 1e6;
  state.counters["cache_MB"] = double(last.cache) / 1e6;
  state.counters["labels_MB"] = double(last.labels) / 1e6;
  state.counters["read_flags_MB"] = double(last.read_flags) / 1e6;
}

void BM_StartUpTenMegabytes(benchmark::State& state) { run_start_up(state, 10'000'000, "big"); }
BENCHMARK(BM_StartUpTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same game cut to a few kilobytes: the engine's fixed start-up cost (screen surfaces and the rest).
void BM_StartUpSmallScript(benchmark::State& state) { run_start_up(state, 20'000, "small"); }
BENCHMARK(BM_StartUpSmallScript)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
