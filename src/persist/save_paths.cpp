/*
 * Works out where save and global files are written. save_base_folder chooses the base once per
 * engine and caches it in the save state, so every later path uses that first choice. save_folder
 * then appends the script's `savedir`, after relative_folder has kept it beneath the base.
 * save_path and env_path are built on these two, and clear_stale_temporaries uses is_engine_file
 * to limit what it removes from both folders.
 */
#include "persist/save_paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/engine.h"
#include "archive/file_resolver.h"
#include "persist/atomic_file.h"

namespace kv {
namespace fs = std::filesystem;

namespace {

// The files whose presence shows that a folder already holds a player's data.
bool holds_player_files(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The size check needs at least one character between "save" and ".dat": "save1.dat" (9
    // characters) counts, "save.dat" (8) does not.
    if ((name.rfind("save", 0) == 0 && name.size() > 8 && name.compare(name.size() - 4, 4, ".dat") == 0) ||
        name == "gloval.sav" || name == "envdata" || name == "kidoku.dat")
      return true;
  }
  return false;
}

// Hashes the bytes of `s`; data_home_folder keeps only the low 32 bits, written as eight hex
// digits.
uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The script's folder name as a relative path inside the base folder. '\' (outside double-byte
// characters, whose trail byte can equal it) and '/' separate components; a drive letter, empty
// components and "." are dropped, and ".." only steps back over a component of the name itself, so
// the folder never lies outside the base folder.
std::string relative_folder(const Engine& e, std::string_view dir) {
  // Example: "C:\..\a\.\b" loses "C:" and splits into "", "..", "a", ".", "b", which leaves "a/b";
  // the leading ".." has nothing to step back over and is dropped.
  if (dir.size() >= 2 && dir[1] == ':' && std::isalpha((unsigned char)dir[0])) dir.remove_prefix(2);
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < dir.size(); ++i) {
    // A character of two or more bytes is copied whole, so its trail byte is never taken for a
    // separator.
    if (size_t n = e.codepage.char_length(dir, i); n > 1) {
      parts.back().append(dir.substr(i, n));
      i += n - 1;
    } else if (dir[i] == '\\' || dir[i] == '/') {
      parts.emplace_back();
    } else {
      parts.back() += dir[i];
    }
  }
  std::vector<std::string> kept;
  for (std::string& p : parts) {
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(p));
  }
  std::string out;
  for (const std::string& p : kept) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace

std::string user_home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "";
}

std::string xdg_folder(const char* var, const char* under_home) {
  if (const char* x = std::getenv(var); x && *x == '/') return x;
  const std::string home = user_home();
  return home.empty() ? home : home + "/" + under_home;
}

std::string data_home_folder(std::string_view game_dir, std::string_view game_id) {
  std::string dir(game_dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string base = xdg_folder("XDG_DATA_HOME", ".local/share");
  if (base.empty()) base = "/tmp/.local/share";
  if (!game_id.empty()) {
    // The id becomes one folder name: no separators, no control bytes, not "." or "..".
    std::string id;
    for (char c : game_id) id += (c == '/' || c == '\\' || (unsigned char)c < 0x20) ? '_' : c;
    if (id == "." || id == "..") id = "_";
    return base + "/kalvoret/" + id + "/";
  }
  char hash[17];
  // Example: "/games/foo" gives "<base>/kalvoret/foo-" followed by eight hex digits of its hash
  // and "/"; a path whose last component is empty, such as "/", is named "game".
  std::snprintf(hash, sizeof hash, "%08x", unsigned(fnv1a(dir) & 0xFFFFFFFFu));
  std::string name = fs::path(dir).filename().string();
  if (name.empty()) name = "game";
  return base + "/kalvoret/" + name + "-" + hash + "/";
}

const std::string& save_base_folder(Engine& e) {
  std::string& base = e.persist.saves.base_folder;
  // The first answer is cached for the life of the engine, so the choice is not made again if the
  // folders change while the game runs.
  if (!base.empty()) return base;
  if (!e.app.save_dir.empty()) {
    base = e.app.save_dir;
  } else {
    const std::string game = e.app.program_dir.empty() ? std::string("./") : e.app.program_dir;
    const std::string own = data_home_folder(game, e.codepage.to_utf8(e.script.game_id));
    std::error_code ec;
    // The player's own folder wins only when it already holds player files; otherwise a writable
    // game folder is used, and the own folder is the last choice even if it does not exist yet.
    if (fs::is_directory(own, ec) && holds_player_files(own)) base = own;
    else if (::access(game.c_str(), W_OK) == 0) base = game;
    else base = own;
  }
  if (base.back() != '/') base += '/';
  return base;
}

std::string save_folder(Engine& e) {
  const std::string& base = save_base_folder(e);
  if (e.persist.saves.save_dir.empty()) return base;
  std::string rel = relative_folder(e, e.persist.saves.save_dir);
  // A `savedir` that reduces to nothing (such as "." or "..") falls back to the base folder.
  if (rel.empty()) return base;
  // In the game folder an existing folder is found whatever its letter case.
  if (base == e.app.program_dir) return game_path_for_write(e, rel) + "/";
  return base + rel + "/";
}

std::string save_path(Engine& e, std::string_view file) { return save_folder(e) + std::string(file); }

std::string save_file_name(int32_t slot) { return "save" + std::to_string(slot) + ".dat"; }
std::string screenshot_file_name(int32_t slot) { return "save" + std::to_string(slot) + ".ss"; }

std::string env_path(Engine& e) { return save_base_folder(e) + "envdata"; }

bool is_engine_file(std::string_view name) {
  for (std::string_view fixed : {"gloval.sav", "envdata", "kidoku.dat", "Kalvflog.dat", "Kalvllog.dat"})
    if (name == fixed) return true;
  // save<n>.dat and save<n>.ss, n a decimal number (negative slots included).
  if (name.substr(0, 4) != "save") return false;
  // Examples: "save12.dat" and "save-3.ss" match; "save.dat", "save1x.dat" and "save1.dat.tmp" do
  // not, the last because the extension is taken from the first dot.
  std::string_view rest = name.substr(4);
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = rest.substr(dot), num = rest.substr(0, dot);
  if (!num.empty() && num[0] == '-') num.remove_prefix(1);
  if (num.empty() || (ext != ".dat" && ext != ".ss")) return false;
  for (char c : num)
    if (c < '0' || c > '9') return false;
  return true;
}

void clear_stale_temporaries(Engine& e) {
  const std::string base = save_base_folder(e);
  remove_stale_temporaries(base, is_engine_file);
  const std::string saves = save_folder(e);
  if (saves != base) remove_stale_temporaries(saves, is_engine_file);
}

bool make_folders_for(const std::string& path) {
  std::error_code ec;
  fs::path dir = fs::path(path).parent_path();
  // A bare file name has no parent folder to make. Errors go to `ec`, and success is judged by
  // whether the folder exists afterwards.
  if (dir.empty() || fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

}  // namespace kv
