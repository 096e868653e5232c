// Finding plug-ins: the library cache lookup with the interface-version check, the split of a
// script's "library/options" text, and the built-in readers that stand in for Windows-only reader
// plug-ins.
#include <cstdio>

#include "engine/engine.h"
#include "archive/library_cache.h"
#include "plugin/plugin.h"
#include "plugin/plugin_call.h"

namespace kv {

namespace {

// Prints a note about a library once per run.
void note_once(Engine& e, std::string_view library, const std::string& text) {
  if (!e.plugin.noted.insert(std::string(library)).second) return;
  const std::string name = e.codepage.to_utf8(library);
  std::fprintf(stderr, "kalvoret: plug-in %s: %s\n", name.c_str(), text.c_str());
}

std::string version_text(unsigned v) { return std::to_string(v >> 16) + "." + std::to_string(v & 0xFFFF); }

// A loaded library is usable when it declares an interface version this engine provides.
bool compatible(Engine& e, std::string_view library) {
  const CachedLibrary* lib = cached_library(e, library);
  if (!lib) {
    note_once(e, library, "too many plug-in libraries are loaded already");
    return false;
  }
  if (!lib->handle) {
    note_once(e, library, "cannot be loaded: " + lib->error);
    return false;
  }
  const auto* version = static_cast<const unsigned*>(library_symbol(e, library, "KalvPlugInApiVersion"));
  if (!version) {
    note_once(e, library,
              "refused: it does not declare its plug-in interface version (KALV_PLUGIN_DECLARE_VERSION of "
              "kalvoret/plugin.h)");
    return false;
  }
  const unsigned major = *version >> 16, minor = *version & 0xFFFF;
  if (major != KALV_PLUGIN_API_MAJOR || minor > KALV_PLUGIN_API_MINOR) {
    note_once(e, library,
              "refused: built for plug-in interface " + version_text(*version) + ", this engine provides " +
                  version_text(KALV_PLUGIN_API_VERSION));
    return false;
  }
  return true;
}

}  // namespace

void* plugin_entry(Engine& e, std::string_view library, const char* symbol) {
  if (!compatible(e, library)) return nullptr;
  return library_symbol(e, library, symbol);
}

LibrarySpec split_library_spec(const Engine& e, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (size_t n = e.codepage.char_length(text, i); n > 1) {
      i += n - 1;
      continue;
    }
    if (text[i] == '/') return {std::string(text.substr(0, i)), std::string(text.substr(i + 1))};
  }
  return {std::string(text), {}};
}

bool plugin_owns_window(const Engine& e) { return e.plugin.movie_playing; }

bool use_builtin_reader(Engine& e, std::string_view library, std::string_view extension) {
  const CachedLibrary* lib = cached_library(e, library);
  if (lib && lib->handle) return false;
  note_once(e, library,
            "cannot be loaded (" + (lib ? lib->error : std::string("too many libraries")) +
                "); the built-in reader handles ." + std::string(extension) + " files instead");
  return true;
}

}  // namespace kv
