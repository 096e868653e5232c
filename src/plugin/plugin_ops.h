// Inside the plug-in subsystem: the operations behind `setlayer`, `layermessage` and `exec_dll`, and
// the return value that command and layer plug-ins fill.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace kv {

// `setlayer`: records layer n (0..31; otherwise a script error) with its timer interval, library and
// options, and looks up the library's five entry points. Nothing is called yet.
void set_layer(Engine& e, int32_t n, int32_t interval_ms, std::string_view library_spec);
// `layermessage`: layer n's Message with the text; the result goes where `getret` reads it.
void layer_message(Engine& e, int32_t n, std::string_view message);
// `exec_dll`: runs the command plug-in named by "library/options"; its result goes where `getret`
// reads it.
void exec_dll(Engine& e, std::string_view library_spec);

// The integer and string a plug-in returns, preset from the current result value; `text()` is a
// buffer of KALV_RETURN_STRING_SIZE bytes with one NUL beyond it.
struct PluginReturn {
  explicit PluginReturn(const Engine& e);
  int integer;
  char* text() { return buffer.data(); }
  void store(Engine& e) const;

 private:
  std::vector<char> buffer;
};

}  // namespace kv
