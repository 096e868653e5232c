// The engine's life in order: what every subsystem does when the engine is made, once per process,
// at each re-initialisation pass, after the script is loaded, after the definition block, at each
// game start, on the 30 ms timer and at exit. Each step calls the subsystems directly, in the order
// written out in lifecycle.cpp.
#pragma once

namespace kv {

struct Engine;

// The engine object was just made (before any platform service is used).
void lifecycle_engine_created(Engine& e);
// Once per process, after the window exists.
void lifecycle_process_start(Engine& e);
// A re-initialisation pass begins: every default, before the script is loaded.
void lifecycle_reinit_defaults(Engine& e);
// The script is loaded and the variables cleared: the screen surfaces and global variables.
void lifecycle_after_load(Engine& e);
// The definition block ended with `game`.
void lifecycle_after_define(Engine& e);
// The game-start routine (also `reset`): per-game state back to its start.
void lifecycle_game_start(Engine& e);
// The 30 ms timer message.
void lifecycle_timer(Engine& e);
// The exit sequence (also after a script error report). Every step runs even when one before it
// fails with a script error.
void lifecycle_exit(Engine& e);

}  // namespace kv
