/*
 * Constructs and destroys the engine, and ends a run by throwing EngineExit.
 */
#include "engine/engine.h"

#include "app/lifecycle.h"

namespace kv {

// Members are set up in declaration order, so options and platform_owner are filled before
// codepage and platform read them.
Engine::Engine(std::unique_ptr<platform::Platform> p, Options opts)
    : options(std::move(opts)), platform_owner(std::move(p)), platform(*platform_owner),
      codepage(options.codepage) {
  app.save_dir = options.save_dir;
  lifecycle_engine_created(*this);
}

Engine::~Engine() = default;

void request_exit(Engine&, int status) { throw EngineExit{status}; }

}  // namespace kv
