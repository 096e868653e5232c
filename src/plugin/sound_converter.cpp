// Sound plug-ins: libraries registered with `soundpressplgin` that convert a sound file of another
// format into a WAV or MIDI file the engine plays.
#include "engine/engine.h"
#include "archive/library_cache.h"
#include "plugin/plugin.h"
#include "plugin/plugin_call.h"

namespace kv {

namespace {

// expand(source path, destination path); its result says nothing the engine uses.
using ExpandFn = int (*)(const char* source, const char* dest);

}  // namespace

bool plugin_run_sound_converter(Engine& e, std::string_view library, const std::string& source,
                                const std::string& dest) {
  auto expand = reinterpret_cast<ExpandFn>(library_symbol(e, library, "expand"));
  if (!expand) return false;
  call_plugin(e, library, [&] { expand(source.c_str(), dest.c_str()); });
  return true;
}

}  // namespace kv
