#include "archive/library_cache.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "engine/engine.h"
#include "archive/ascii.h"
#include "archive/file_resolver.h"
#include "script/error_report.h"

namespace kv {

namespace {

bool ends_with_dll(std::string_view name) {
  return name.size() > 4 && ascii_lower(name.substr(name.size() - 4)) == ".dll";
}

// Whether a script-given library name stays inside the game folder: not absolute, no drive letter,
// no `..` component. Components are split at '/' and at a '\\' that is not a double-byte trail byte.
bool inside_game_folder(const Engine& e, std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (size_t n = i < name.size() ? e.codepage.char_length(name, i) : 0; n > 1) {
      i += n - 1;
      continue;
    }
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (name.substr(start, i - start) == "..") return false;
      start = i + 1;
    }
  }
  return true;
}

void* dlopen_path(const std::string& path, std::string& error) {
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    error = why ? why : "cannot load " + path;
  }
  return h;
}

// The folder given by --plugin-dir, else by KALVORET_PLUGIN_DIR; empty when neither is set.
std::string plugin_folder(const Engine& e) {
  if (!e.options.plugin_dir.empty()) return e.options.plugin_dir;
  const char* env = std::getenv("KALVORET_PLUGIN_DIR");
  return env ? env : "";
}

// The last component of a script-given name, split as inside_game_folder splits it.
std::string_view file_part(const Engine& e, std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (size_t n = e.codepage.char_length(name, i); n > 1) {
      i += n - 1;
      continue;
    }
    if (name[i] == '/' || name[i] == '\\') start = i + 1;
  }
  return name.substr(start);
}

// A plug-in the game folder does not hold is looked for, by its file name alone and in any letter
// case, in the plug-in folder the person running the engine named: the sample plug-ins stay in the
// build's own folder.
std::optional<std::string> in_plugin_folder(const Engine& e, std::string_view name) {
  const std::string folder = plugin_folder(e);
  if (folder.empty()) return std::nullopt;
  const std::string file = ascii_lower(e.codepage.to_utf8(file_part(e, name)));
  if (file.empty()) return std::nullopt;
  std::vector<std::string> candidates;
  if (ends_with_dll(file)) candidates.push_back(file.substr(0, file.size() - 4) + ".so");
  candidates.push_back(file);
  for (const std::string& c : candidates) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (ascii_lower(it->path().filename().string()) == c && it->is_regular_file(ec)) return it->path().string();
    }
  }
  return std::nullopt;
}

// Loads from the game folder, then from the plug-in folder: a plug-in name never reaches the system's
// library search path.
void* open_library(Engine& e, std::string_view name, std::string& error) {
  if (!inside_game_folder(e, name)) {
    error = "the name leaves the game folder";
    return nullptr;
  }
  if (ends_with_dll(name)) {
    std::string so = std::string(name.substr(0, name.size() - 4)) + ".so";
    if (auto path = resolve_game_file(e, so)) return dlopen_path(*path, error);
  }
  if (auto path = resolve_game_file(e, name)) return dlopen_path(*path, error);
  if (auto path = in_plugin_folder(e, name)) return dlopen_path(*path, error);
  error = "no such file in the game folder";
  return nullptr;
}

void add_entry(Engine& e, std::vector<std::string>& list, std::string_view entry) {
  if (list.size() >= kMaxReaderEntries) script_error(e, "エラー", "SPI設定が多すぎます。");
  list.push_back(ascii_lower(entry));
}

}  // namespace

const CachedLibrary* cached_library(Engine& e, std::string_view library) {
  auto& libs = e.archive.libraries;
  for (CachedLibrary& l : libs)
    if (l.name == library) return &l;
  if (libs.size() >= kMaxCachedLibraries) return nullptr;
  CachedLibrary fresh{std::string(library), nullptr, {}};
  fresh.handle = open_library(e, library, fresh.error);
  libs.push_back(std::move(fresh));
  return &libs.back();
}

void* library_symbol(Engine& e, std::string_view library, const char* symbol) {
  const CachedLibrary* found = cached_library(e, library);
  return found && found->handle ? ::dlsym(found->handle, symbol) : nullptr;
}

void free_libraries(Engine& e) {
  for (CachedLibrary& l : e.archive.libraries)
    if (l.handle) ::dlclose(l.handle);
  e.archive.libraries.clear();
}

void register_image_reader(Engine& e, std::string_view entry) { add_entry(e, e.archive.image_readers, entry); }

void register_archive_reader(Engine& e, std::string_view entry) { add_entry(e, e.archive.archive_readers, entry); }

std::optional<std::string> image_reader_for(Engine& e, std::string_view extension) {
  for (const std::string& r : e.archive.image_readers) {
    size_t bar = r.find('|');
    if (bar == std::string::npos) continue;
    if (std::string_view(r).substr(bar + 1) == extension) return r.substr(0, bar);
  }
  return std::nullopt;
}

}  // namespace kv
