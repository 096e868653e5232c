// Feeds arbitrary bytes as a script to the header reader and the label table builder: errors must be
// script errors, never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/engine.h"
#include "script/error_report.h"
#include "script/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::Engine* engine = [] {
    kv::Options o;
    o.headless = true;
    return new kv::Engine(kv::platform::make_headless_platform(), o);
  }();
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
