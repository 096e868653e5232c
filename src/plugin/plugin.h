// What other subsystems may call in the plug-in subsystem. Each function handles the case where no
// plug-in is loaded (or the named one is missing) itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Engine;
struct Surface;
struct Rect;

// The compositor reached a sprite `*layer`: layer plug-in `layer` paints into `compose` (the compose
// surface) within the inclusive work area. Nothing happens for an unknown layer or one without Draw.
void plugin_draw_layer(Engine& e, int32_t layer, Surface& compose, const Rect& area);

// The animation tick for a visible layer sprite at time `now`: calls the layer's Timer when more
// than its interval has passed since the last call; true when the layer asks for a redraw.
bool plugin_layer_timer(Engine& e, int32_t layer, uint32_t now);

// Transition effect 99: runs the Effect export of `library` over the inclusive area (left, top,
// right, bottom) for `ms` milliseconds. False when the library or its export cannot be used.
bool plugin_run_effect(Engine& e, std::string_view library, std::string_view options, const int32_t area[4],
                       int32_t ms);
// Whether `library` loads and exports Effect (what plugin_run_effect needs, without running it).
bool plugin_has_effect(Engine& e, std::string_view library);

// Whether the window belongs to a movie or a command plug-in now (the paint handler then only
// validates the window).
bool plugin_owns_window(const Engine& e);

// A reader (picture or sound) plug-in `library` is registered for `extension`, a kind of file the
// engine also reads itself. True when the library cannot be loaded here (typically a Windows .dll
// with no .so beside it): the caller then uses its built-in reader. Said once per library on stderr.
bool use_builtin_reader(Engine& e, std::string_view library, std::string_view extension);

// A sound plug-in (`soundpressplgin`): runs the library's `expand` to convert the file `source` into
// `dest`. False when the library or its `expand` is missing. Like the reader plug-ins, sound plug-ins
// keep their older convention and declare no interface version.
bool plugin_run_sound_converter(Engine& e, std::string_view library, const std::string& source,
                                const std::string& dest);

// Layer plug-ins' Initialize (end of the definition block) and Finalize (exit, error report,
// re-initialisation), layers 0..31 in order. Finalize runs only for layers that were initialised.
void initialize_layers(Engine& e);
void finalize_layers(Engine& e);
// A re-initialisation pass: the layers are finalised and forgotten.
void plugin_reinit_defaults(Engine& e);

// A script's "library/options" text split at the first '/' (a '/' inside a double-byte character
// does not count).
struct LibrarySpec {
  std::string library;
  std::string options;
};
LibrarySpec split_library_spec(const Engine& e, std::string_view text);

}  // namespace kv
