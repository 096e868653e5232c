/*
 * Registers the script subsystem's lifecycle steps as callbacks on the engine's hook lists: each
 * re-initialisation pass empties arrays and aliases, rebuilds bounds and reseeds the random
 * generator, each game start closes the CSV file, and exit also reaps ended child programs.
 */
#include "app/engine.h"
#include "app/subsystems.h"
#include "archive/archive_index.h"
#include "archive/produce_file.h"
#include "script/readers.h"
#include "script/utility.h"

namespace kv {

void close_csv(Engine& e);
void reap_children(Engine& e);

void install_script(Engine& e) {
  e.hooks.reinit_defaults.push_back([](Engine& eng) {
    // Aliases, arrays and bounds live until the next re-initialisation pass.
    VarState& v = eng.vars;
    v.arrays.clear();
    v.num_aliases.clear();
    v.str_aliases.clear();
    v.num_alias_index.clear();
    v.str_alias_index.clear();
    rebuild_bounded_list(eng);
    // Cache entries belong to script positions, so they are dropped with the rest.
    eng.script.command_cache.clear();
    seed_random(eng, eng.platform.now_ms());
  });
  e.hooks.game_start.push_back([](Engine& eng) { close_csv(eng); });
  e.hooks.exit.push_back([](Engine& eng) {
    close_csv(eng);
    reap_children(eng);
  });
}

}  // namespace kv
