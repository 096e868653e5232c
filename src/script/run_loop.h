// The run loop (define mode and game mode), the command dispatcher and the game-start routine.
#pragma once
#include <string>
#include <string_view>

namespace kv {

struct Engine;

enum class RunMode { Game = 0, Define = 1 };

// Runs script elements until the reinitialise or quit flag is set, or, in define mode, until `game`.
void run_loop(Engine& e, RunMode mode);
// Runs one command token; its arguments start at the script position.
void dispatch_command(Engine& e, std::string_view token, RunMode mode);
// Reads the command token at the script position and runs it. The command that a position names is
// cached (per script byte), so a loop does not read and look up the same token again and again.
void run_command_at(Engine& e, RunMode mode);
// Resets the per-game state and jumps to *start.
void game_start(Engine& e);
// Collects the display-text line at the script position (variables expanded), leaving the line feed.
std::string collect_display_line(Engine& e);

}  // namespace kv
