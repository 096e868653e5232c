// The script check (`--check`) on a 10 MB script: loading, the archive index and every finding
// kind's pass, as an author runs it on a large game. Thousands of labels, gotos and gosubs, selects,
// text lines (with and without backquotes), loops and file arguments; a few findings on purpose.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "app/startup.h"
#include "bench_game.h"
#include "check/script_check.h"

namespace {

namespace fs = std::filesystem;

// About `bytes` of script in `files` numbered files; with `faulty`, each scene also holds an unknown
// command and a display line that the engine would read a variable in: tens of thousands of findings.
std::string big_script(size_t bytes, bool faulty = false) {
  std::string s = "*define\ndefsub say\ngame\n*start\n";
  for (int n = 0; s.size() < bytes; ++n) {
    const std::string l = std::to_string(n), next = std::to_string(n + 1);
    s += "*scene" + l + "\n";
    s += "bg \"bg\\\\room.bmp\",1\nlsp 1,\":a;chara\\\\girl.bmp\",100,50\n";
    s += "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x81\x41\x8a\xbf\x8e\x9a\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67@\n";
    s += "`She said, \"Hello, world*\" and left: the end; of scene " + l + ".\\\n";
    s += "mov %1,%1+1:add %2,3 ;counting *notalabel\n";
    s += "for %3=1 to 10\ninc %4\nnext\n";
    s += "if %1 > 5 && %2 < 100 gosub *sub" + l + "\n";
    s += "select \"Go on\",*scene" + next + ",`Stay`,*stay" + l + "\n";
    s += "*stay" + l + "\n";
    s += "dwave 0,\"se\\\\click.wav\"\nsay \"text\"\n";
    s += "goto *scene" + next + "\n";
    s += "*sub" + l + "\nreturn\n";
    if (faulty) s += "frobnicate " + l + "\n\x82\xa0?\x82\xa2\n";
  }
  s += "*scene_end\nend\n";
  return s;
}

void BM_CheckTenMegabyteScript(benchmark::State& state) {
  const bool faulty = state.range(0) != 0;
  const std::string dir = (fs::temp_directory_path() / ("kv-bench-check-" + std::to_string(getpid()))).string();
  fs::create_directories(dir + "/bg");
  fs::create_directories(dir + "/chara");
  fs::create_directories(dir + "/se");
  std::ofstream(dir + "/bg/room.bmp") << "BM";
  std::ofstream(dir + "/chara/girl.bmp") << "BM";
  std::ofstream(dir + "/se/click.wav") << "RIFF";
  const std::string script = big_script(size_t(10) << 20, faulty);
  std::ofstream(dir + "/0.txt", std::ios::binary) << script;
  const std::string cwd = fs::current_path().string();
  size_t findings = 0;
  for (auto _ : state) {
    auto engine = kv::bench::headless_game(dir);
    kv::Engine& e = *engine;
    if (::chdir(e.app.program_dir.c_str()) != 0) state.SkipWithError("chdir");
    const auto found = kv::check_game_folder(e);
    // Each finding is placed (file and line) as `--check` prints it.
    const kv::LineIndex lines(e);
    size_t printed = 0;
    for (const auto& f : found) printed += kv::format_finding(e, lines, f).size();
    findings = found.size();
    benchmark::DoNotOptimize(printed);
  }
  if (::chdir(cwd.c_str()) != 0) state.SkipWithError("chdir back");
  fs::remove_all(dir);
  // The last scene's goto and select name a label past the end: two findings per run.
  if (!faulty && findings != 2) state.SkipWithError(("unexpected findings: " + std::to_string(findings)).c_str());
  state.counters["MB"] = double(script.size()) / (1 << 20);
  state.counters["findings"] = double(findings);
}
BENCHMARK(BM_CheckTenMegabyteScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
