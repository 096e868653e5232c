// The script subsystem's part in the engine's lifecycle (the steps are ordered in app/lifecycle.cpp).
#include "engine/engine.h"
#include "script/readers.h"
#include "script/run_loop.h"
#include "script/utility.h"

namespace kv {

void close_csv(Engine& e);
void reap_children(Engine& e);

void script_reinit_defaults(Engine& e) {
  // Aliases, arrays and bounds live until the next re-initialisation pass.
  VarState& v = e.vars;
  v.arrays.clear();
  v.num_aliases.clear();
  v.str_aliases.clear();
  v.num_alias_index.clear();
  v.str_alias_index.clear();
  rebuild_bounded_list(e);
  e.script.command_cache.clear();
  seed_random(e, e.platform.now_ms());
}

void script_game_start(Engine& e) { close_csv(e); }

void script_exit(Engine& e) {
  close_csv(e);
  reap_children(e);
}

}  // namespace kv
