// Points where later subsystems plug into the shell and the run loop. Each subsystem's install
// function adds its own entries; the shell calls them without knowing the subsystems' insides.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "graphics/surface.h"
#include <vector>

namespace kv {

struct Engine;

using EngineHook = std::function<void(Engine&)>;

struct Hooks {
  std::vector<EngineHook> process_start;    // once per process, after the window exists
  std::vector<EngineHook> reinit_defaults;  // re-initialisation pass: every default, before the script loads
  std::vector<EngineHook> after_load;       // after the script is loaded and the screen surfaces exist
  std::vector<EngineHook> after_define;     // after the define block ran
  std::vector<EngineHook> game_start;       // game-start routine: reset per-game state
  std::vector<EngineHook> timer;            // the 30 ms timer duties
  std::vector<EngineHook> exit;             // exit sequence: global files, sound, layers

};

}  // namespace kv
