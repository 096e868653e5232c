#include "archive/file_resolver.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/engine.h"

namespace kv {

namespace fs = std::filesystem;

std::string game_path_for_write(Engine& e, std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  if (!n.empty() && n[0] == '/') return n;
  return e.app.program_dir + n;
}

std::optional<std::string> resolve_game_file(Engine& e, std::string_view name) {
  std::string p = game_path_for_write(e, name);
  std::error_code ec;
  if (fs::is_regular_file(p, ec)) return p;
  return std::nullopt;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace kv
