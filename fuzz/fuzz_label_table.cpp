// Feeds arbitrary bytes as a script to the header reader and the label table builder: errors must be
// script errors, never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::Engine* engine = [] {
    kv::Options o;
    o.headless = true;
    return new kv::Engine(kv::platform::make_headless_platform(), o);
  }();
  // Each input starts from what a fresh load has: the default screen mode and variable border, no labels.
  static const kv::AppState fresh_app;
  static const kv::VarState fresh_vars;
  engine->app.screen_w = fresh_app.screen_w;
  engine->app.screen_h = fresh_app.screen_h;
  engine->vars.border = fresh_vars.border;
  engine->script.labels.clear();
  engine->script.label_index.clear();
  engine->script.pos = 0;
  engine->script.buffer.assign(reinterpret_cast<const char*>(data), size);
  try {
    kv::apply_script_headers(*engine);
    kv::build_label_table(*engine);
    for (const auto& l : engine->script.labels)
      if (l.pos < 0 || size_t(l.pos) > engine->script.buffer.size()) __builtin_trap();
  } catch (const kv::ScriptError&) {
  }
  return 0;
}
