// Programs, the window and mode switches: shell, winexec, caption, versionstr, getwindowsize,
// minimizewindow, mousecursor, movemousecursor, the mode commands and testfunc.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "engine/engine.h"
#include "app/pump.h"
#include "archive/file_resolver.h"
#include "graphics/cursor_file.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "script/utility.h"
#include "sound/sound.h"

extern char** environ;

namespace kv {
namespace {

// Splits a command line into words: blanks separate them, double quotes group them (and are dropped).
std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (have) words.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  if (have) words.push_back(word);
  return words;
}

// Starts a program without a shell, in the game folder (the program folder that relative names are
// relative to); returns its process id or -1.
pid_t spawn(Engine& e, const std::vector<std::string>& words) {
  if (words.empty()) return -1;
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!e.app.program_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, e.app.program_dir.c_str());
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Unattended runs (headless, autoplay) start no programs and open no documents unless the user
// allowed it with --allow-shell: a title screen's web-site button would otherwise open a browser
// at every pass. What would have been started is written to stderr instead.
bool may_start_programs(Engine& e, std::string_view command, const std::string& what) {
  if ((!e.options.headless && !e.options.autoplay) || e.options.allow_shell) return true;
  std::fprintf(stderr, "kalvoret: %s %s not started (headless or autoplay run; --allow-shell starts it)\n",
               std::string(command).c_str(), what.c_str());
  return false;
}

}  // namespace

// Collects programs started earlier that have ended, so none stays a zombie.
void reap_children(Engine& e) {
  auto& kids = e.script.children;
  for (size_t i = 0; i < kids.size();) {
    if (waitpid(kids[i], nullptr, WNOHANG) != 0) kids.erase(kids.begin() + long(i));
    else ++i;
  }
}

void cmd_shell(Engine& e) {
  std::string target = e.codepage.to_utf8(read_string(e));
  if (!may_start_programs(e, "shell", target)) return;
  reap_children(e);
  // Opening the target with its default program is the command's job; the target is one argument
  // to xdg-open, never text for a shell.
  pid_t pid = spawn(e, {"xdg-open", target});
  if (pid > 0) e.script.children.push_back(pid);
}

void cmd_winexec(Engine& e) {
  std::string line = read_string(e);
  read_comma(e);
  int32_t wait = read_number(e);
  if (!may_start_programs(e, "winexec", e.codepage.to_utf8(line))) return;
  sound_stop_for_winexec(e);
  reap_children(e);
  pid_t pid = spawn(e, split_command_line(e.codepage.to_utf8(line)));
  if (pid <= 0) return;
  if (wait == 0) {
    e.script.children.push_back(pid);
    return;
  }
  // The script waits, answering the window, until the program ends.
  for (;;) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return;
    if (e.app.quit || e.app.reinit) {
      e.script.children.push_back(pid);
      return;
    }
    if (!pump_with_pause(e)) e.platform.sleep_ms(10);
  }
}

void cmd_caption(Engine& e) { e.platform.set_caption(e.codepage.to_utf8(read_string(e))); }

void cmd_versionstr(Engine& e) {
  e.script.version_line1 = read_string(e);
  read_comma(e);
  e.script.version_line2 = read_string(e);
}

void cmd_getwindowsize(Engine& e) {
  int32_t w = read_num_target(e, "構文エラー", "getwindowsizeの第一引数は数字変数です。");
  read_comma(e);
  int32_t h = read_num_target(e, "構文エラー", "getwindowsizeの第二引数は数字変数です。");
  e.vars.num[size_t(w)] = e.app.screen_w;
  e.vars.num[size_t(h)] = e.app.screen_h;
  apply_bounds(e);
}

void cmd_minimizewindow(Engine& e) { e.platform.minimize_window(); }

void cmd_mousecursor(Engine& e) {
  char c = skip_blanks(e);
  if (c == 'o' || c == 'O') {
    TokenBuffer token;
    if (read_token(e, token) != "off")
      script_error(e, "エラー", "mousecursorのパラメータは、offかファイル名です。");
    e.platform.set_cursor({}, 0, 0, 0, 0);
    e.script.custom_cursor = false;
    return;
  }
  std::string name = read_string(e);
  bool extracted = false;
  std::string path = find_or_produce_file(e, name, &extracted);
  if (path.empty()) script_error(e, "エラー", "カーソルファイルが見つかりません。");
  auto bytes = read_whole_file(path);
  if (extracted) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  if (!bytes) script_error(e, "エラー", "カーソルファイルが見つかりません。");
  CursorImage img;
  // A file that is no cursor leaves the current cursor as it is.
  if (!decode_cursor(*bytes, &img)) return;
  e.platform.set_cursor(img.bgra, img.width, img.height, img.hot_x, img.hot_y);
  e.script.custom_cursor = true;
}

void cmd_movemousecursor(Engine& e) {
  int32_t x = read_number(e);
  read_comma(e);
  int32_t y = read_number(e);
  e.platform.warp_mouse(x, y);
}

void cmd_ctrlalt(Engine& e) { e.app.ctrlalt = true; }
void cmd_usewheel(Engine& e) { e.script.modes.usewheel = true; }
void cmd_useescspc(Engine& e) { e.script.modes.useescspc = true; }
void cmd_nodv(Engine& e) { e.script.modes.nodv = true; }
void cmd_noloaderror(Engine& e) { e.script.modes.noloaderror = true; }
void cmd_mode_lumiro(Engine& e) { e.script.modes.lumiro = true; }
void cmd_mode_pelka(Engine& e) { e.script.modes.pelka = true; }
void cmd_mode_ext(Engine&) {}

void cmd_testfunc(Engine& e) {
  // A diagnostic stop: the two numbers are the script position and the call-stack depth.
  std::string text = std::to_string(e.script.pos) + " " + std::to_string(e.script.depth);
  script_error(e, text, text);
}

}  // namespace kv
