// The engine object: the state of every subsystem, the platform and the observers of a run. Every
// command handler takes Engine&. Two engines never share state, so tests make a fresh one per case.
#pragma once
#include <memory>
#include <random>

#include "engine/app_state.h"
#include "engine/options.h"
#include "archive/archive_state.h"
#include "debug/debug_state.h"
#include "graphics/graphics_state.h"
#include "graphics/image_state.h"
#include "player/player_menu_state.h"
#include "movie/movie_state.h"
#include "persist/persist_state.h"
#include "platform/platform.h"
#include "player/player_state.h"
#include "plugin/plugin_state.h"
#include "script/codepage.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "sound/sound_state.h"
#include "text/text_state.h"

namespace kv {

struct Engine {
  Engine(std::unique_ptr<platform::Platform> platform, Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Options options;
  std::unique_ptr<platform::Platform> platform_owner;
  platform::Platform& platform;
  CodePage codepage;

  AppState app;
  ScriptState script;
  VarState vars;
  TextState text;
  GraphicsState graphics;
  ImageState images;
  ArchiveState archive;
  SoundState sound;
  MovieState movie;
  PersistState persist;
  PlayerMenuState menus;  // right-click menu, save/load screens, lookback viewer
  PluginState plugin;
  DebugState debug;
  // The engine's own random numbers (the shake of `quake`), seeded from the clock at each
  // re-initialisation; the script's `rnd` keeps its own sequence.
  std::minstd_rand random;
  PlayerState player;
};

// Thrown to end the run: by `end`, by the confirmed close, by the exit deadline. The top level runs
// the exit sequence and returns `status`.
struct EngineExit {
  int status = 0;
};

[[noreturn]] void request_exit(Engine& e, int status = 0);

}  // namespace kv
