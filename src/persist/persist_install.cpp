#include "app/engine.h"
#include "app/subsystems.h"
#include "persist/global_files.h"
#include "persist/player_menus.h"
#include "persist/save_game.h"

namespace kv {

void install_persist(Engine& e) {
  // The environment names the save folder, which the global variables are read from.
  e.hooks.reinit_defaults.push_back(env_preread);
  e.hooks.after_load.push_back(read_global_variables);
  e.hooks.after_define.push_back([](Engine& en) {
    env_apply(en);
    load_logs(en);
  });
  e.hooks.game_start.push_back([](Engine& en) {
    en.script.save_point_request = true;
    en.persist.saves.loaded = false;
  });
  e.hooks.exit.push_back(save_global_files);
  install_player_menus(e);
}

}  // namespace kv
