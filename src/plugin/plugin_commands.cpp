// The plug-in commands (`setlayer`, `layermessage`, `exec_dll`) and the effect plug-ins of transition
// effect 99.
#include "graphics/screen.h"
#include "plugin/plugin_ops.h"
#include "plugin/plugin.h"
#include "plugin/plugin_call.h"
#include "script/error_report.h"
#include "script/readers.h"

namespace kv {

namespace {

using CommandMainFn = int (*)(KalvInstance* instance, KalvWindow* window, const char* options, int* ret_int,
                              char* ret_str);
using EffectFn = void (*)(KalvDC* window, KalvDC* display, KalvDC* compose, unsigned char* display_pixels,
                          unsigned char* compose_pixels, KalvRect* area, const char* options, int duration);

}  // namespace

// Splits the text at its first '/' and looks up KalvPlugInMain; a library that is missing, refused
// or has no such entry point is a script error.
void exec_dll(Engine& e, std::string_view library_spec) {
  const LibrarySpec spec = split_library_spec(e, library_spec);
  auto main = reinterpret_cast<CommandMainFn>(plugin_entry(e, spec.library, "KalvPlugInMain"));
  if (!main) script_error(e, "エラー", "exec_dllへのDLL指定が不正です");
  // The return value is preset from the current result, so what the plug-in leaves alone keeps its
  // old value.
  PluginReturn ret(e);
  // While the plug-in runs it owns the window: paint messages must not copy the display surface
  // over what it draws.
  const bool was_playing = e.plugin.movie_playing;
  // The earlier flag is restored on both the normal and the exception path, so a throwing plug-in
  // never leaves the paint handler locked out of the window.
  e.plugin.movie_playing = true;
  int result = 0;
  try {
    result = call_plugin(e, spec.library, [&] {
      // The engine and its plug-in state are handed over as the opaque instance and window
      // handles.
      return main(reinterpret_cast<KalvInstance*>(&e), reinterpret_cast<KalvWindow*>(&e.plugin),
                  spec.options.c_str(), &ret.integer, ret.text());
    });
  } catch (...) {
    e.plugin.movie_playing = was_playing;
    throw;
  }
  e.plugin.movie_playing = was_playing;
  // The result is stored only after a normal return.
  ret.store(e);
  // A result of 1 asks for the display surface to be shown.
  if (result == 1) present_display(e);
}

bool plugin_has_effect(Engine& e, std::string_view library) {
  return plugin_entry(e, library, "Effect") != nullptr;
}

bool plugin_run_effect(Engine& e, std::string_view library, std::string_view options, const int32_t area[4],
                       int32_t ms) {
  auto effect = reinterpret_cast<EffectFn>(plugin_entry(e, library, "Effect"));
  if (!effect) return false;
  GraphicsState& g = e.graphics;
  // Surfaces that are empty or not 24 bits skip the effect, but the call still counts as done:
  // false is kept for a library that cannot be used.
  if (g.display.empty() || g.compose.empty() || g.display.bits != 24 || g.compose.bits != 24) return true;
  KalvRect r{area[0], area[1], area[2], area[3]};
  // A copy of the options with its own NUL, because a string_view need not be terminated.
  const std::string opts(options);
  call_plugin(e, library, [&] {
    PluginState& p = e.plugin;
    effect(&p.window_dc, &p.display_dc, &p.compose_dc, g.display.pixels.data(), g.compose.pixels.data(), &r,
           opts.c_str(), ms);
  });
  return true;
}

// `setlayer n, interval, "library/options"`, read in that order.
void cmd_setlayer(Engine& e) {
  const int32_t n = read_number(e);
  read_comma(e);
  const int32_t interval = read_number(e);
  read_comma(e);
  set_layer(e, n, interval, read_string(e));
}

void cmd_layermessage(Engine& e) {
  const int32_t n = read_number(e);
  read_comma(e);
  layer_message(e, n, read_string(e));
}

void cmd_exec_dll(Engine& e) { exec_dll(e, read_string(e)); }

}  // namespace kv
