// The install functions of the subsystems: each registers its lifecycle hooks on the engine.
#pragma once

namespace kv {

struct Engine;

void install_app(Engine& e);
void install_script(Engine& e);
void install_graphics(Engine& e);
void install_archive(Engine& e);
void install_text(Engine& e);
void install_sound(Engine& e);
void install_persist(Engine& e);
void install_plugin(Engine& e);
void install_debug(Engine& e);

}  // namespace kv
