// Calls from the engine into plug-in code. While a plug-in's entry point runs, the functions the
// engine exports act on that engine; exceptions raised inside them are held back until the plug-in
// returns, because they must not unwind through the plug-in's C frames.
#pragma once
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/engine.h"

namespace kv {

// The engine whose plug-in is running on this thread, or null outside a plug-in call.
Engine* active_plugin_engine();

// Makes `e` the active engine for the duration of a call into library `library`, with fresh drawing
// targets; the previous one is restored afterwards (plug-ins may run while another plug-in's
// KalvDoEvents pumps messages). Should the plug-in crash, the library is named on stderr before
// the process ends as it would have.
class PluginCall {
 public:
  PluginCall(Engine& e, std::string_view library);
  ~PluginCall();
  PluginCall(const PluginCall&) = delete;
  PluginCall& operator=(const PluginCall&) = delete;

 private:
  Engine* previous_;
  std::string previous_library_;
};

// Fills the three drawing targets from the engine's current surfaces.
void refresh_plugin_dcs(Engine& e);

// Rethrows what an exported function held back during the last plug-in call.
void rethrow_pending(Engine& e);

// Runs `call` (which calls into a plug-in) as the active engine, then rethrows whatever an exported
// function held back meanwhile.
template <class F>
auto call_plugin(Engine& e, std::string_view library, F&& call) {
  using R = decltype(call());
  if constexpr (std::is_void_v<R>) {
    {
      PluginCall scope(e, library);
      call();
    }
    rethrow_pending(e);
  } else {
    R result{};
    {
      PluginCall scope(e, library);
      result = call();
    }
    rethrow_pending(e);
    return result;
  }
}

// The address of an entry point of a command, layer or effect plug-in: null when the library is
// missing, is not a plug-in for this engine's interface version (said once on stderr) or lacks it.
void* plugin_entry(Engine& e, std::string_view library, const char* symbol);

}  // namespace kv
