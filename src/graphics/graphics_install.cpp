/*
 * Registers the graphics setup routines on the engine's after-load and game-start hooks, each
 * hook's pair appended in order.
 */
#include "app/engine.h"
#include "app/subsystems.h"
#include "graphics/scene.h"
#include "graphics/screen.h"

namespace kv {

void install_graphics(Engine& e) {
  e.hooks.after_load.push_back(create_screen_surfaces);
  e.hooks.after_load.push_back(reset_scene_defaults);
  e.hooks.game_start.push_back(reset_scene_for_game);
  e.hooks.game_start.push_back(paint_black);
}

}  // namespace kv
