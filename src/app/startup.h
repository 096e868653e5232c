// Start-up, the initialisation routine with its re-initialisation pass and game cycle, and the exit
// sequence.
#pragma once
#include <optional>
#include <string>

#include "script/error_report.h"

namespace kv {

struct Engine;

// Prepares the game folder and the private temporary folder. Returns an error text, or empty.
std::string prepare_folders(Engine& e, const std::string& game_dir);
// The window's caption until the script sets one: the `;gameid` name, else the game folder's name.
std::string startup_caption(Engine& e);
// Runs the engine until it ends; returns the exit status (0 normal end, 1 after a script error).
// A script error is also stored in `error_out` when given.
int run_engine(Engine& e, std::optional<ScriptError>* error_out = nullptr);
// The exit sequence: every subsystem's exit step (lifecycle_exit), then the temporary folder is removed.
void exit_sequence(Engine& e);

}  // namespace kv
