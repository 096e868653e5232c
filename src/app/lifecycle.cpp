// The engine's lifecycle, step by step. Each point calls the subsystems directly in the order the
// engine needs; the comments say where the order matters.
#include "app/lifecycle.h"

#include <cstdio>

#include "engine/engine.h"
#include "app/menu_model.h"
#include "archive/archive_index.h"
#include "archive/library_cache.h"
#include "debug/debug_window.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "persist/global_files.h"
#include "player/lookback.h"
#include "player/player_menus.h"
#include "persist/save_game.h"
#include "player/player.h"
#include "plugin/plugin.h"
#include "script/error_report.h"
#include "script/run_loop.h"
#include "movie/movie.h"
#include "sound/sound.h"
#include "text/buttons.h"
#include "text/glyph.h"
#include "text/selection.h"
#include "text/text_window.h"

namespace kv {

void lifecycle_engine_created(Engine& e) {
  // The mixer exists before the audio device opens and before any command can play a sound.
  sound_create_mixer(e);
  player_engine_created(e);
}

void lifecycle_process_start(Engine& e) {
  // The audio device opens once; the window exists by now, so a device that needs it finds it.
  sound_open_audio(e);
  // The lookback's default button pictures come from the game folder and are loaded only once.
  lookback_load_default_buttons(e);
}

void lifecycle_reinit_defaults(Engine& e) {
  // Every default of the definition block, before the script is loaded and its define block runs.
  // The steps are independent of each other except where noted.
  menu_reinit(e);                 // the built-in menu bar instead of the script's own
  script_reinit_defaults(e);      // aliases, arrays, bounds, command cache, random seed
  archive_reinit_defaults(e);     // pictures read as `leftup` again
  text_reinit_defaults(e);        // click characters, line-break rules
  selection_reinit_defaults(e);   // selection settings
  // The environment file names the save folder, which after_load reads the global variables from;
  // with `globalon` the global variables still in memory are written first, so this must run while
  // the variables are intact (the pass clears them after loading the script).
  env_preread(e);
  player_menus_reinit_defaults(e);  // right-click menu, lookback viewer and its page count
  plugin_reinit_defaults(e);      // the old layers are finalised and forgotten
  debug_reinit_defaults(e);       // logging off; the debug window stays
}

void lifecycle_after_load(Engine& e) {
  // The script's screen size is known now. The screen surfaces come first: the scene defaults and
  // the text layers take their sizes from the screen.
  create_screen_surfaces(e);
  reset_scene_defaults(e);
  clear_text_layers(e);
  // The variables were cleared just before; the global ones now come back from the save folder that
  // env_preread named.
  read_global_variables(e);
}

void lifecycle_after_define(Engine& e) {
  // `game` puts the menu (the built-in one or the script's own) on the window.
  menu_install(e);
  // The player's settings apply after the define block, overriding its defaults; their menu items
  // follow through commands queued for the window, which find the menu installed just before.
  env_apply(e);
  // The logs are read only when the define block turned them on.
  load_logs(e);
  // Layer plug-ins start last, when everything they may ask the engine about is set.
  initialize_layers(e);
}

void lifecycle_game_start(Engine& e) {
  script_game_start(e);           // an open CSV file is closed
  // The scene is emptied before the screen is painted black, so nothing of the old game returns at
  // the next display.
  reset_scene_for_game(e);
  paint_black(e);
  archive_game_start(e);          // the archive name index, once per process
  text_game_start(e);             // text window and cursor back to their start
  buttons_game_start(e);
  sound_game_start(e);            // every sound stops
  saves_game_start(e);            // the first element records a save point
  player_menus_game_start(e);
}

void lifecycle_timer(Engine& e) {
  sound_timer(e);                 // channels of one-shot sounds that ended are freed
  movie_tick(e);
}

namespace {

// One exit step: a failure in it must not keep the later steps from running.
template <typename Step>
void exit_step(Engine& e, Step step) {
  try {
    step(e);
  } catch (const ScriptError&) {
  } catch (const EngineExit&) {
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "kalvoret: while ending: %s\n", ex.what());
  }
}

}  // namespace

void lifecycle_exit(Engine& e) {
  exit_step(e, movie_stop);
  // Layers are finalised while their libraries are still loaded: free_libraries below unloads them.
  exit_step(e, finalize_layers);
  exit_step(e, script_exit);      // the CSV file closed, the children of `winexec` reaped
  exit_step(e, free_libraries);
  // Sound stops and the audio output closes; with `--audio-out` everything heard up to here is in
  // the file.
  exit_step(e, sound_exit);
  // The global files are written last, when nothing can change what they hold (stopping the sound
  // leaves the volumes the environment file records as they are).
  exit_step(e, save_global_files);
}

}  // namespace kv
