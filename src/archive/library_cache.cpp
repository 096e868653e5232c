#include "archive/library_cache.h"

#include <dlfcn.h>

#include "app/engine.h"
#include "archive/ascii.h"
#include "archive/file_resolver.h"
#include "script/error_report.h"

namespace kv {

namespace {

bool ends_with_dll(std::string_view name) {
  return name.size() > 4 && ascii_lower(name.substr(name.size() - 4)) == ".dll";
}

// Loads from the game folder only: a plug-in name never reaches the system's library search path.
void* open_library(Engine& e, std::string_view name) {
  if (ends_with_dll(name)) {
    std::string so = std::string(name.substr(0, name.size() - 4)) + ".so";
    if (auto path = resolve_game_file(e, so))
      if (void* h = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  }
  if (auto path = resolve_game_file(e, name)) return ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  return nullptr;
}

void add_entry(Engine& e, std::vector<std::string>& list, std::string_view entry) {
  if (list.size() >= kMaxReaderEntries) script_error(e, "エラー", "SPI設定が多すぎます。");
  list.push_back(ascii_lower(entry));
}

}  // namespace

void* library_symbol(Engine& e, std::string_view library, const char* symbol) {
  auto& libs = e.archive.libraries;
  CachedLibrary* found = nullptr;
  for (CachedLibrary& l : libs)
    if (l.name == library) found = &l;
  if (!found) {
    if (libs.size() >= kMaxCachedLibraries) return nullptr;
    libs.push_back({std::string(library), open_library(e, library)});
    found = &libs.back();
  }
  return found->handle ? ::dlsym(found->handle, symbol) : nullptr;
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
