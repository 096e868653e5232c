// kalvoret [options] [GAME_DIR]: runs a game in a window, or headless for tests and authors.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/options.h"
#include "app/single_instance.h"
#include "app/autoplay.h"
#include "app/startup.h"
#include "check/script_check.h"
#include "player/game_library.h"

namespace fs = std::filesystem;

namespace {

// Without GAME_DIR: the executable's own folder when it holds a script, else the current folder.
std::string default_game_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && kv::folder_holds_game(exe.parent_path().string())) return exe.parent_path().string();
  return ".";
}

// The engine runs in the game folder; names given on the command line or in the input file are meant
// from the folder the program was started in, so they are made absolute before it changes folder.
void resolve_from_launch_folder(std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (!ec) path = abs.lexically_normal().string();
}

int run_program(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kv::ParsedOptions parsed = kv::parse_options(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kalvoret: %s\n%s", parsed.error.c_str(), kv::usage_text());
    return 2;
  }
  if (parsed.show_help) {
    std::fputs(kv::usage_text(), stdout);
    return 0;
  }
  if (parsed.show_version) {
    std::puts("Kalvoret Version 2.82");
    return 0;
  }
  kv::Options opts = parsed.options;
  const bool folder_given = !opts.game_dir.empty();
  if (opts.game_dir.empty()) opts.game_dir = default_game_dir();
  std::error_code ec;
  if (!fs::is_directory(opts.game_dir, ec)) {
    std::fprintf(stderr, "kalvoret: the game folder %s does not exist\n", opts.game_dir.c_str());
    return 2;
  }
  // Started in a window without a game: the player's game library chooses one.
  if (!kv::folder_holds_game(opts.game_dir) && !folder_given && !opts.headless && !opts.check && !opts.autoplay) {
    if (std::optional<std::string> chosen = kv::open_game_library()) {
      if (chosen->empty()) return 0;
      opts.game_dir = *chosen;
    }
  }
  if (!kv::folder_holds_game(opts.game_dir)) {
    std::fprintf(stderr, "kalvoret: no script (0.txt, 00.txt, kalvtxt.dat or kalvtxt.zat) in %s\n",
                 opts.game_dir.c_str());
    return 2;
  }

  if (opts.check) return kv::run_script_check(opts);

  kv::platform::InputScript input;
  if (!opts.input_file.empty()) {
    std::ifstream in(opts.input_file);
    if (!in) {
      std::fprintf(stderr, "kalvoret: cannot read %s\n", opts.input_file.c_str());
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
      input = kv::platform::parse_input_script(ss.str());
    } catch (const std::exception& ex) {
      std::fprintf(stderr, "kalvoret: %s: %s\n", opts.input_file.c_str(), ex.what());
      return 2;
    }
  }

  if (opts.plugin_dir.empty())
    if (const char* env = std::getenv("KALVORET_PLUGIN_DIR")) opts.plugin_dir = env;
  for (std::string* p : {&opts.save_dir, &opts.audio_out, &opts.coverage_file, &opts.plugin_dir})
    resolve_from_launch_folder(*p);
  for (auto& ev : input.events)
    if (ev.kind == kv::platform::InputKind::Shot) resolve_from_launch_folder(ev.text);

  auto make_platform = [&]() -> std::unique_ptr<kv::platform::Platform> {
    if (opts.headless) return kv::platform::make_headless_platform();
    auto p = kv::platform::make_sdl_platform();
    if (!p) std::fprintf(stderr, "kalvoret: no display available; use --headless to run without a window\n");
    return p;
  };
  std::unique_ptr<kv::platform::Platform> platform = make_platform();
  if (!platform) return 2;
  kv::platform::catch_termination_signals();
  if (opts.single_instance && !kv::acquire_single_instance(opts.game_dir)) {
    platform->message_box("起動エラー", "同時に二つ実行しないでください", kv::platform::BoxButtons::Ok,
                          kv::platform::BoxIcon::Error);
    return 2;
  }
  // An autoplay session may play several routes, each in a fresh engine; they share what they learnt.
  auto memory = std::make_shared<kv::AutoplayMemory>();
  const uint32_t routes = opts.autoplay ? opts.autoplay_runs : 1;
  if (routes > 1) resolve_from_launch_folder(opts.game_dir);  // the first route moves into the folder
  int status = 0;
  std::unique_ptr<kv::Engine> engine;
  for (uint32_t route = 0; route < routes; ++route) {
    if (route > 0) {
      engine.reset();
      platform = make_platform();
      if (!platform) return 2;
    }
    platform->set_input_script(input);
    engine = std::make_unique<kv::Engine>(std::move(platform), opts);
    std::string err = kv::prepare_folders(*engine, opts.game_dir);
    if (!err.empty()) {
      std::fprintf(stderr, "kalvoret: %s\n", err.c_str());
      return 2;
    }
    // Relative names of the engine resolve in the game folder; the current folder follows it as well.
    if (::chdir(engine->app.program_dir.c_str()) != 0) std::perror("kalvoret: chdir");
    if (opts.autoplay) kv::autoplay_begin_route(*engine, memory, route);
    status = kv::run_engine(*engine);
    if (opts.autoplay) kv::autoplay_end_route(*engine);
    if (opts.autoplay && route + 1 < routes && kv::autoplay_every_label_reached(*engine)) {
      std::fprintf(stderr, "kalvoret: autoplay: every label reached after %u routes; the other %u are not played\n",
                   route + 1, routes - route - 1);
      break;
    }
  }
  if (opts.autoplay) kv::autoplay_report(*engine, *memory);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Failures inside a run end through its exit sequence (run_engine); this catches what is left, so
  // no way out ends in std::terminate.
  try {
    return run_program(argc, argv);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "kalvoret: %s\n", ex.what());
    return 1;
  }
}
