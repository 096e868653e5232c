// The archive subsystem's part in the engine's lifecycle (the steps are ordered in app/lifecycle.cpp).
#include "engine/engine.h"
#include "archive/archive_index.h"

namespace kv {

void archive_reinit_defaults(Engine& e) {
  // Pictures without a transparency tag are read as `leftup` again until `transmode` says otherwise.
  e.images.default_trans_mode = 0;
}

void archive_game_start(Engine& e) {
  // The name index is built once per process, at the first game start with archives on.
  if (e.archive.enabled) build_archive_index(e);
}

}  // namespace kv
