#include "app/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/engine.h"
#include "app/lifecycle.h"
#include "app/pump.h"
#include "archive/file_resolver.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/run_loop.h"

namespace kv {
namespace fs = std::filesystem;

namespace {

// The debug marker: its presence in the game folder turns on debug mode.
constexpr const char* kDebugMarker = "kalvoret.debug";

void once_per_process(Engine& e) {
  if (auto path = resolve_game_file(e, "config.txt")) {
    std::ifstream in(*path);
    std::string line;
    while (std::getline(in, line))
      if (line.compare(0, 9, "cdfadeoff") == 0) e.app.cd_fade_off = true;
  }
  if (resolve_game_file(e, kDebugMarker)) e.app.debug_mode = true;
  e.app.reinit = false;
  lifecycle_process_start(e);
}

// The re-initialisation pass up to the define block: defaults, script, labels, surfaces, variables.
void reinit_pass(Engine& e) {
  e.script.user_commands.clear();
  e.script.user_command_set.clear();
  e.vars.lower.fill(-1);
  e.vars.upper.fill(-1);
  e.random.seed(e.platform.now_ms());
  lifecycle_reinit_defaults(e);

  int old_w = e.app.screen_w, old_h = e.app.screen_h;
  load_script(e);
  if (e.app.screen_w != old_w || e.app.screen_h != old_h) e.platform.resize_window(e.app.screen_w, e.app.screen_h);

  for (int i = 0; i < e.vars.border; ++i) {
    e.vars.num[size_t(i)] = 0;
    e.vars.str[size_t(i)].clear();
  }
  // Global variables start empty; lifecycle_after_load reads them from their file.
  for (int i = e.vars.border; i < kVarCount; ++i) {
    e.vars.num[size_t(i)] = 0;
    e.vars.str[size_t(i)].clear();
  }
  lifecycle_after_load(e);

  e.app.reinit = false;
  build_label_table(e);
  run_loop(e, RunMode::Define);
  lifecycle_after_define(e);
}

void game_cycle(Engine& e) {
  if (!e.app.window_shown) {
    e.platform.show_window();
    e.app.window_shown = true;
    if (e.platform.capabilities().window) {
      // The pause lets the new window appear; a real window goes on once it has shown its first
      // frame (at most the same 500 ms), so the game does not start half a second late.
      const uint32_t until = e.platform.now_ms() + 500;
      while (e.platform.frames_shown() == 0 && e.platform.now_ms() < until) e.platform.sleep_ms(5);
    } else {
      e.platform.sleep_ms(500);
    }
  }
  e.platform.start_timer(30);
  while (!e.app.reinit && !e.app.quit) {
    check_exit_deadline(e);
    game_start(e);
    e.platform.sleep_ms(5);
    run_loop(e, RunMode::Game);
  }
}

}  // namespace

std::string startup_caption(Engine& e) {
  // The game's own name (`;gameid`) is the caption until the script sets one; without it the game
  // folder's name, so the window is never listed untitled.
  if (!e.script.game_id.empty()) return e.codepage.to_utf8(e.script.game_id);
  std::string dir = e.app.program_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return fs::path(dir).filename().string();
}

std::string prepare_folders(Engine& e, const std::string& game_dir) {
  std::error_code ec;
  fs::path dir = fs::absolute(game_dir.empty() ? fs::path(".") : fs::path(game_dir), ec);
  if (ec || !fs::is_directory(dir, ec)) return "no such game folder: " + game_dir;
  e.app.program_dir = dir.lexically_normal().string();
  if (e.app.program_dir.back() != '/') e.app.program_dir += '/';

  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kalvoret-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  // Files taken out of the archives live in this private folder; without it every archived file would
  // silently read as missing, so a folder that cannot be made stops the start.
  if (!mkdtemp(buf.data()))
    return "cannot create a private temporary folder in " + templ.substr(0, templ.rfind('/')) + ": " +
           std::strerror(errno);
  e.app.temp_dir = std::string(buf.data()) + "/";
  return "";
}

void exit_sequence(Engine& e) {
  lifecycle_exit(e);
  if (!e.app.temp_dir.empty()) {
    std::error_code ec;
    fs::remove_all(e.app.temp_dir, ec);
    e.app.temp_dir.clear();
  }
}

int run_engine(Engine& e, std::optional<ScriptError>* error_out) {
  int status = 0;
  try {
    try {
      e.script.game_id = peek_game_id(e);
      e.platform.create_window(e.app.screen_w, e.app.screen_h);
      e.platform.set_caption(startup_caption(e));
      if (e.options.exit_after_ms) e.platform.set_exit_after(e.options.exit_after_ms);
      if (e.options.autoclick_ms) e.platform.set_autoclick(e.options.autoclick_ms);
      once_per_process(e);
      for (;;) {
        check_exit_deadline(e);
        reinit_pass(e);
        game_cycle(e);
        if (e.app.quit) break;
      }
    } catch (const ScriptError& err) {
      status = 1;
      if (error_out) error_out->emplace(err);
      show_error_report(e, err);
    }
  } catch (const EngineExit& ex) {
    status = ex.status;
  } catch (const std::exception& ex) {
    // Any other failure still ends through the exit sequence: the global files are written and the
    // temporary folder is removed.
    std::fprintf(stderr, "kalvoret: %s\n", ex.what());
    status = 1;
  }
  exit_sequence(e);
  return status;
}

}  // namespace kv
