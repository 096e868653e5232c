// Layer plug-ins: the layer table that `setlayer` fills, their Initialize and Finalize around the
// run, Draw from the compositor, Timer from the animation tick and Message for `layermessage`.
#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/library_cache.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "plugin/plugin_ops.h"
#include "plugin/plugin.h"
#include "plugin/plugin_call.h"
#include "script/error_report.h"

namespace kv {

namespace {

bool library_loads(Engine& e, std::string_view library) {
  const CachedLibrary* lib = cached_library(e, library);
  return lib && lib->handle;
}

Layer* layer_at(Engine& e, int32_t n) {
  if (n < 0 || n >= kLayerCount) return nullptr;
  return &e.plugin.layers[size_t(n)];
}

}  // namespace

void set_layer(Engine& e, int32_t n, int32_t interval_ms, std::string_view library_spec) {
  Layer* layer = layer_at(e, n);
  if (!layer) script_error(e, "エラー", "レイヤ番号が不正です");
  LibrarySpec spec = split_library_spec(e, library_spec);
  Layer fresh;
  fresh.interval_ms = interval_ms;
  fresh.library = std::move(spec.library);
  fresh.options = std::move(spec.options);
  // A library that cannot be used leaves all five entry points absent: the layer then draws
  // nothing and has no timer.
  fresh.initialize = reinterpret_cast<LayerInitializeFn>(plugin_entry(e, fresh.library, "Initialize"));
  fresh.finalize = reinterpret_cast<LayerFinalizeFn>(plugin_entry(e, fresh.library, "Finalize"));
  fresh.timer = reinterpret_cast<LayerTimerFn>(plugin_entry(e, fresh.library, "Timer"));
  fresh.draw = reinterpret_cast<LayerDrawFn>(plugin_entry(e, fresh.library, "Draw"));
  fresh.message = reinterpret_cast<LayerMessageFn>(plugin_entry(e, fresh.library, "Message"));
  // A layer that is replaced after it was initialised keeps its Finalize owed to the old library.
  if (layer->initialized && layer->finalize) {
    LayerFinalizeFn old = layer->finalize;
    layer->initialized = false;
    call_plugin(e, layer->library, [&] { old(); });
  }
  *layer = std::move(fresh);
}

void initialize_layers(Engine& e) {
  for (Layer& layer : e.plugin.layers) {
    if (layer.library.empty() || layer.initialized) continue;
    layer.initialized = true;
    if (layer.initialize) call_plugin(e, layer.library, [&] { layer.initialize(layer.options.c_str()); });
  }
}

void finalize_layers(Engine& e) {
  for (Layer& layer : e.plugin.layers) {
    if (!layer.initialized) continue;
    layer.initialized = false;
    if (!layer.finalize) continue;
    // Finalize runs while the engine ends or restarts: whatever an export raised meanwhile (an exit
    // request, a load error) must not keep the other layers from being finalised.
    try {
      call_plugin(e, layer.library, [&] { layer.finalize(); });
    } catch (...) {
    }
  }
}

void plugin_draw_layer(Engine& e, int32_t n, Surface& compose, const Rect& area) {
  Layer* layer = layer_at(e, n);
  if (!layer || !layer->draw || area.empty()) return;
  // Plug-ins receive the screen-sized 24-bit compose surface and nothing else.
  if (compose.bits != 24 || compose.width != e.app.screen_w || compose.height != e.app.screen_h) return;
  KalvRect r{area.left, area.top, area.right + 1, area.bottom + 1};
  call_plugin(e, layer->library, [&] { layer->draw(compose.pixels.data(), &r); });
}

bool plugin_layer_timer(Engine& e, int32_t n, uint32_t now) {
  Layer* layer = layer_at(e, n);
  if (!layer || layer->interval_ms <= 0 || !layer->timer) return false;
  if (!(int64_t(layer->last_timer_ms) + layer->interval_ms < int64_t(now))) return false;
  layer->last_timer_ms = now;
  return call_plugin(e, layer->library, [&] { return layer->timer(); }) != 0;
}

void layer_message(Engine& e, int32_t n, std::string_view message) {
  Layer* layer = layer_at(e, n);
  if (layer && !layer->library.empty() && !layer->message && !library_loads(e, layer->library)) {
    // The layer's library could not be loaded (typically a Windows .dll): the layer draws nothing,
    // and messages to it do nothing either.
    std::fprintf(stderr, "kalvoret: layermessage to layer %d ignored: its library %s did not load\n", int(n),
                 e.codepage.to_utf8(layer->library).c_str());
    return;
  }
  if (!layer || !layer->message) script_error(e, "エラー", "そのレイヤにはメッセージ関数がありません。");
  PluginReturn ret(e);
  const std::string text(message);
  call_plugin(e, layer->library, [&] { layer->message(text.c_str(), &ret.integer, ret.text()); });
  ret.store(e);
}

PluginReturn::PluginReturn(const Engine& e) : integer(e.script.result_value), buffer(KALV_RETURN_STRING_SIZE + 1, 0) {
  const std::string& s = e.text.ret_string;
  std::memcpy(buffer.data(), s.data(), std::min(s.size(), size_t(KALV_RETURN_STRING_SIZE - 1)));
}

void PluginReturn::store(Engine& e) const {
  e.script.result_value = integer;
  // The last byte stays NUL whatever the plug-in wrote, so the text always ends inside the buffer.
  e.text.ret_string.assign(buffer.data(), ::strnlen(buffer.data(), KALV_RETURN_STRING_SIZE));
}

}  // namespace kv
