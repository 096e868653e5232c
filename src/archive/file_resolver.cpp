#include "archive/file_resolver.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/engine.h"
#include "archive/ascii.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool stat_path(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

int64_t mtime_ns(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// The listing of `dir` (ending in '/'), refreshed when the directory changed since it was read.
const DirListing* listing(Engine& e, const std::string& dir) {
  struct stat st;
  if (!stat_path(dir.empty() ? "." : dir, st) || !S_ISDIR(st.st_mode)) return nullptr;
  auto& cache = e.archive.listings;
  auto it = cache.find(dir);
  if (it != cache.end() && it->second.mtime_ns == mtime_ns(st)) return &it->second;
  DirListing l;
  l.mtime_ns = mtime_ns(st);
  std::error_code ec;
  for (fs::directory_iterator d(dir.empty() ? "." : dir, ec), end; !ec && d != end; d.increment(ec)) {
    std::string n = d->path().filename().string();
    l.by_folded.emplace(ascii_lower(n), n);
  }
  return &(cache[dir] = std::move(l));
}

// The name on disk of component `part` inside `dir`, trying the bytes as given and their UTF-8 form.
std::optional<std::string> match_component(Engine& e, const std::string& dir, const std::string& part) {
  if (part == "." || part == "..") return part;
  std::string candidates[2] = {part, e.codepage.to_utf8(part)};
  struct stat st;
  for (const std::string& c : candidates)
    if (stat_path(dir + c, st)) return c;
  const DirListing* l = listing(e, dir);
  if (!l) return std::nullopt;
  for (const std::string& c : candidates) {
    auto it = l->by_folded.find(ascii_lower(c));
    if (it != l->by_folded.end()) return it->second;
  }
  return std::nullopt;
}

std::string base_for(Engine& e, std::string_view name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return "/";
  return e.app.program_dir;
}

}  // namespace

std::optional<std::string> resolve_game_file(Engine& e, std::string_view name) {
  std::vector<std::string> parts = split_path(name, e.codepage);
  if (parts.empty()) return std::nullopt;
  std::string path = base_for(e, name);
  for (size_t i = 0; i < parts.size(); ++i) {
    auto m = match_component(e, path, parts[i]);
    if (!m) return std::nullopt;
    path += *m;
    if (i + 1 < parts.size()) path += '/';
  }
  struct stat st;
  if (!stat_path(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return path;
}

std::string game_path_for_write(Engine& e, std::string_view name) {
  std::vector<std::string> parts = split_path(name, e.codepage);
  std::string path = base_for(e, name);
  bool matching = true;  // once a folder is missing, the rest of the name is kept as given
  for (size_t i = 0; i < parts.size(); ++i) {
    std::optional<std::string> m;
    if (matching) m = match_component(e, path, parts[i]);
    if (!m) matching = false;
    path += m ? *m : parts[i];
    if (i + 1 < parts.size()) path += '/';
  }
  return path;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read in large pieces into a buffer sized once: pictures of a megabyte are read on every load.
  std::string out;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.clear();
  in.seekg(0, std::ios::beg);
  in.clear();
  if (size > 0) out.reserve(size_t(size));
  char buf[1 << 16];
  while (in.read(buf, sizeof buf), in.gcount() > 0) out.append(buf, size_t(in.gcount()));
  return out;
}

void forget_directory_listings(Engine& e) { e.archive.listings.clear(); }

}  // namespace kv
