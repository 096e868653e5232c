#include "persist/save_paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/engine.h"
#include "archive/file_resolver.h"

namespace kv {
namespace fs = std::filesystem;

namespace {

// The files whose presence shows that a folder already holds a player's data.
bool holds_player_files(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if ((name.rfind("save", 0) == 0 && name.size() > 8 && name.compare(name.size() - 4, 4, ".dat") == 0) ||
        name == "gloval.sav" || name == "envdata" || name == "kidoku.dat")
      return true;
  }
  return false;
}

uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The script's folder name as a relative path: '\' (outside double-byte characters) becomes '/', a
// drive letter and leading separators are dropped, so the folder always lies inside the base folder.
std::string relative_folder(const Engine& e, std::string_view dir) {
  std::string out;
  for (size_t i = 0; i < dir.size(); ++i) {
    unsigned char c = (unsigned char)dir[i];
    if (size_t n = e.codepage.char_length(dir, i); n > 1) {
      out.append(dir.substr(i, n));
      i += n - 1;
    } else {
      out += c == '\\' ? '/' : char(c);
    }
  }
  if (out.size() >= 2 && out[1] == ':' && std::isalpha((unsigned char)out[0])) out.erase(0, 2);
  while (!out.empty() && out[0] == '/') out.erase(0, 1);
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

std::string data_home_folder(std::string_view game_dir, std::string_view game_id) {
  std::string dir(game_dir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/tmp") + "/.local/share";
  }
  if (!game_id.empty()) {
    // The id becomes one folder name: no separators, no control bytes, not "." or "..".
    std::string id;
    for (char c : game_id) id += (c == '/' || c == '\\' || (unsigned char)c < 0x20) ? '_' : c;
    if (id == "." || id == "..") id = "_";
    return base + "/kalvoret/" + id + "/";
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%08x", unsigned(fnv1a(dir) & 0xFFFFFFFFu));
  std::string name = fs::path(dir).filename().string();
  if (name.empty()) name = "game";
  return base + "/kalvoret/" + name + "-" + hash + "/";
}

const std::string& save_base_folder(Engine& e) {
  std::string& base = e.persist.saves.base_folder;
  if (!base.empty()) return base;
  if (!e.app.save_dir.empty()) {
    base = e.app.save_dir;
  } else {
    const std::string game = e.app.program_dir.empty() ? std::string("./") : e.app.program_dir;
    const std::string own = data_home_folder(game, e.codepage.to_utf8(e.script.game_id));
    std::error_code ec;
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
  if (rel.empty()) return base;
  // In the game folder an existing folder is found whatever its letter case.
  if (base == e.app.program_dir) return game_path_for_write(e, rel) + "/";
  return base + rel + "/";
}

std::string save_path(Engine& e, std::string_view file) { return save_folder(e) + std::string(file); }

std::string save_file_name(int32_t slot) { return "save" + std::to_string(slot) + ".dat"; }
std::string screenshot_file_name(int32_t slot) { return "save" + std::to_string(slot) + ".ss"; }

std::string env_path(Engine& e) { return save_base_folder(e) + "envdata"; }

bool make_folders_for(const std::string& path) {
  std::error_code ec;
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty() || fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

}  // namespace kv
