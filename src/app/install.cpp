// Each subsystem adds its hooks here, in the order the shell should call them.
#include "app/engine.h"
#include "app/subsystems.h"

namespace kv {

void install_subsystems(Engine& e) {
  install_app(e);
  install_script(e);
  install_graphics(e);
  install_archive(e);
  install_text(e);
  install_sound(e);
  install_persist(e);
  install_plugin(e);
  install_debug(e);
}

}  // namespace kv
