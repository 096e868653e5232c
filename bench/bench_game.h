// Shared set-up of the benchmarks that run a whole game folder headless.
#pragma once
#include <memory>
#include <string>

#include "engine/engine.h"
#include "app/startup.h"

namespace kv::bench {

// A headless engine for the game in `dir`, its folders prepared as the program's start-up does.
inline std::unique_ptr<Engine> headless_game(const std::string& dir) {
  Options o;
  o.headless = true;
  o.single_instance = false;
  o.game_dir = dir;
  auto e = std::make_unique<Engine>(platform::make_headless_platform(), o);
  prepare_folders(*e, dir);
  return e;
}

}  // namespace kv::bench
