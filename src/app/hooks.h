// Observers of a run: optional calls the lifecycle makes for code outside the engine (tests, embedding
// tools) that wants to watch or adjust a run at a few points. Nothing in the engine registers here;
// the engine's own steps are direct calls in app/lifecycle.cpp.
#pragma once
#include <functional>
#include <vector>

namespace kv {

struct Engine;

using EngineHook = std::function<void(Engine&)>;

struct Hooks {
  std::vector<EngineHook> after_define;  // after the engine's own after-definition steps
  std::vector<EngineHook> timer;         // after the engine's own 30 ms timer duties
  std::vector<EngineHook> exit;          // at the start of the exit sequence, before any subsystem ends
};

}  // namespace kv
