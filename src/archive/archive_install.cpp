#include "app/engine.h"
#include "app/subsystems.h"
#include "archive/archive_index.h"
#include "archive/library_cache.h"

namespace kv {

void install_archive(Engine& e) {
  e.hooks.reinit_defaults.push_back([](Engine& en) { en.images.default_trans_mode = 0; });
  // The name index is built once per process, at the first game start with archives on.
  e.hooks.game_start.push_back([](Engine& en) {
    if (en.archive.enabled) build_archive_index(en);
  });
  e.hooks.exit.push_back(free_libraries);
}

}  // namespace kv
