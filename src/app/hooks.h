// The shell's lifecycle lists: each subsystem's install function adds what it does at each point of
// start-up, game start, the 30 ms timer and exit, in the order the shell should call them. Calls
// between subsystems are direct, through each subsystem's header.
#pragma once
#include <functional>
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
