// State of the plug-in subsystem, owned by the engine object: the layer table filled by `setlayer`,
// the flag that keeps the paint handler off the window while a command plug-in runs, and the
// drawing targets handed to plug-ins.
#pragma once
#include <array>
#include <cstdint>
#include <exception>
#include <set>
#include <string>

#include "kalvoret/plugin.h"

namespace kv {

constexpr int kLayerCount = 32;

// Entry points of a layer plug-in; each may be absent.
using LayerInitializeFn = void (*)(const char* options);
using LayerFinalizeFn = void (*)();
using LayerTimerFn = int (*)();
using LayerDrawFn = void (*)(unsigned char* compose, KalvRect* area);
using LayerMessageFn = void (*)(const char* message, int* ret_int, char* ret_str);

struct Layer {
  int32_t interval_ms = 0;       // 0: no timer
  uint32_t last_timer_ms = 0;    // time of the last Timer call
  std::string library;           // as the script named it, before the first '/'
  std::string options;           // the text after the first '/'
  LayerInitializeFn initialize = nullptr;
  LayerFinalizeFn finalize = nullptr;
  LayerTimerFn timer = nullptr;
  LayerDrawFn draw = nullptr;
  LayerMessageFn message = nullptr;
  bool initialized = false;      // Initialize ran; Finalize is owed
};

struct PluginState {
  std::array<Layer, kLayerCount> layers;

  // Set while a movie or a command plug-in owns the window: the paint handler then leaves the
  // window alone instead of copying the display surface over what the plug-in drew.
  bool movie_playing = false;

  // Libraries already reported once on stderr (refused, or replaced by a built-in reader).
  std::set<std::string> noted;

  // The drawing targets handed to plug-ins, refreshed before each call into a plug-in.
  KalvDC display_dc{}, compose_dc{}, window_dc{};

  // An engine exit or error raised inside an exported function while a plug-in's C code is on the
  // stack; it is rethrown once the plug-in returns, as exceptions must not cross C frames.
  std::exception_ptr pending;
};

}  // namespace kv
