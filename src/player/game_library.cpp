#include "player/game_library.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "engine/engine.h"
#include "persist/atomic_file.h"
#include "persist/save_paths.h"
#include "platform/platform.h"
#include "script/loader.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using platform::DialogEvent;
using platform::DialogKind;
using platform::DialogView;

const char* const kAdd = "+ Add a game…";
const char* const kRemove = "− Remove a game…";

// Runs a dialog until the player answers it.
DialogEvent ask(platform::Platform& p, DialogView& v) {
  while (true) {
    DialogEvent ev = p.dialog_step(v);
    if (ev == DialogEvent::Ok || ev == DialogEvent::Cancel || ev == DialogEvent::Abandon) return ev;
  }
}

std::string when(int64_t t) {
  if (t <= 0) return "never played";
  std::time_t tt = std::time_t(t);
  std::tm tm {};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

}  // namespace

std::string library_path() {
  const std::string base = xdg_folder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? base : base + "/kalvoret/library";
}

std::vector<LibraryGame> load_library(const std::string& path) {
  std::vector<LibraryGame> games;
  std::string text;
  if (!read_file_bytes(path, text)) return games;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    LibraryGame g;
    g.last_played = std::strtoll(line.substr(0, a).c_str(), nullptr, 10);
    g.folder = line.substr(a + 1, b - a - 1);
    g.title = line.substr(b + 1);
    if (g.folder.empty() || g.folder[0] != '/') continue;
    library_add(games, g);
  }
  return games;
}

bool save_library(const std::vector<LibraryGame>& games, const std::string& path) {
  std::string text;
  for (const LibraryGame& g : games) text += std::to_string(g.last_played) + "\t" + g.folder + "\t" + g.title + "\n";
  return !path.empty() && make_folders_for(path) && write_file_atomic(path, text);
}

bool folder_holds_game(const std::string& folder) {
  std::error_code ec;
  for (const char* name : {"0.txt", "00.txt", "0.utf", "00.utf", "kalvtxt.dat", "kalvtxt.zat"})
    if (fs::exists(fs::path(folder) / name, ec)) return true;
  return false;
}

std::optional<LibraryGame> describe_game_folder(const std::string& folder) {
  std::error_code ec;
  fs::path dir = fs::absolute(folder, ec).lexically_normal();
  if (ec || !fs::is_directory(dir, ec) || !folder_holds_game(dir.string())) return std::nullopt;
  std::string path = dir.string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  LibraryGame g;
  g.folder = path;
  // The script's own name for the game, read as the engine reads it.
  Options opts;
  if (fs::exists(dir / "0.utf", ec) || fs::exists(dir / "00.utf", ec)) opts.codepage = kUtf8CodePage;
  Engine probe(platform::make_headless_platform(), opts);
  probe.app.program_dir = path + "/";
  g.title = probe.codepage.to_utf8(peek_game_id(probe));
  if (g.title.empty()) g.title = fs::path(path).filename().string();
  return g;
}

void library_add(std::vector<LibraryGame>& games, const LibraryGame& g) {
  for (LibraryGame& old : games)
    if (old.folder == g.folder) {
      old.title = g.title;
      old.last_played = std::max(old.last_played, g.last_played);
      return;
    }
  games.push_back(g);
}

void library_remove(std::vector<LibraryGame>& games, const std::string& folder) {
  std::erase_if(games, [&](const LibraryGame& g) { return g.folder == folder; });
}

std::string library_line(const LibraryGame& g) { return g.title + "  —  " + g.folder + "  —  " + when(g.last_played); }

std::string run_game_library(platform::Platform& p, const std::string& path) {
  std::vector<LibraryGame> games = load_library(path);
  while (true) {
    DialogView v;
    v.kind = DialogKind::Choice;
    v.title = "Kalvoret — your games";
    for (const LibraryGame& g : games) v.choices.push_back(library_line(g));
    v.choices.push_back(kAdd);
    if (!games.empty()) v.choices.push_back(kRemove);
    v.choice = 0;
    v.ok_label = "Start";
    v.cancel_label = "Quit";
    if (ask(p, v) != DialogEvent::Ok || v.choice < 0 || size_t(v.choice) >= v.choices.size()) return {};
    const size_t k = size_t(v.choice);
    if (k < games.size()) {
      games[k].last_played = int64_t(std::time(nullptr));
      save_library(games, path);
      return games[k].folder;
    }
    if (v.choices[k] == kAdd) {
      DialogView f;
      f.kind = DialogKind::Text;
      f.title = "Add a game";
      f.prompt = "The game's folder:";
      f.cancel_label = "Cancel";
      f.field_width = 420;
      if (ask(p, f) != DialogEvent::Ok || f.text.empty()) continue;
      if (std::optional<LibraryGame> g = describe_game_folder(f.text)) {
        library_add(games, *g);
        save_library(games, path);
      } else {
        p.message_box("Kalvoret", "No game in " + f.text + " (no 0.txt, 00.txt, kalvtxt.dat or kalvtxt.zat).",
                      platform::BoxButtons::Ok, platform::BoxIcon::Warning);
      }
      continue;
    }
    DialogView r;
    r.kind = DialogKind::Choice;
    r.title = "Remove a game from the list";
    for (const LibraryGame& g : games) r.choices.push_back(library_line(g));
    r.ok_label = "Remove";
    r.cancel_label = "Cancel";
    if (ask(p, r) == DialogEvent::Ok && r.choice >= 0 && size_t(r.choice) < games.size()) {
      library_remove(games, games[size_t(r.choice)].folder);
      save_library(games, path);
    }
  }
}

std::optional<std::string> open_game_library() {
  std::unique_ptr<platform::Platform> p = platform::make_sdl_platform();
  if (!p) return std::nullopt;
  p->create_window(640, 480);
  p->set_caption("Kalvoret");
  p->show_window();
  if (!p->capabilities().dialogs) return std::nullopt;
  return run_game_library(*p, library_path());
}

}  // namespace kv
