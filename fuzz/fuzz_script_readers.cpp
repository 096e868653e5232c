// Feeds arbitrary bytes to the argument readers, the expression evaluator and the conditions: every
// outcome must be a value or a ScriptError, never a crash or a read outside the buffer.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/readers.h"

namespace {

kv::Engine& engine() {
  static std::unique_ptr<kv::Engine> e = [] {
    kv::Options o;
    o.headless = true;
    o.single_instance = false;
    auto eng = std::make_unique<kv::Engine>(kv::platform::make_headless_platform(), o);
    eng->vars.num_aliases.emplace_back("max", 100);
    eng->vars.num_alias_index.emplace("max", 0);
    eng->vars.str_aliases.emplace_back("name", "taro");
    eng->vars.str_alias_index.emplace("name", 0);
    kv::ArrayVar a;
    a.number = 1;
    a.dims = 2;
    a.largest[0] = 2;
    a.largest[1] = 3;
    a.data.assign(12, 5);
    eng->vars.arrays.push_back(a);
    eng->script.label_log.add("start");
    return eng;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kv::Engine& e = engine();
  e.script.buffer.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  e.script.buffer += '\n';
  e.script.pos = 0;
  e.script.reader_depth = 0;
  e.script.define_mode = false;
  try {
    switch (data[0] % 8) {
      case 0: kv::read_number(e); break;
      case 1: kv::read_number_term(e); break;
      case 2: kv::read_string(e); break;
      case 3: kv::read_label(e); break;
      case 4: kv::cmd_if(e); break;
      case 5: kv::cmd_mov(e); break;
      case 6: kv::cmd_notif(e); break;
      default:
        // Read expressions one after the other, as a command with many arguments does.
        for (int i = 0; i < 8; ++i) {
          kv::read_number(e);
          kv::read_comma(e);
        }
    }
  } catch (const kv::ScriptError&) {
  }
  if (e.script.pos < 0 || size_t(e.script.pos) > e.script.buffer.size()) __builtin_trap();
  // Values stored by mov must not leave the tables; strings grow without bound otherwise.
  for (auto& s : e.vars.str) if (s.size() > 4096) s.clear();
  return 0;
}
