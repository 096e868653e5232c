// The run loop (define mode and game mode), the command dispatcher and the game-start routine.
#pragma once
#include <string>
#include <string_view>

#include "script/display_line.h"

namespace kv {

struct Engine;

enum class RunMode { Game = 0, Define = 1 };

// Runs script elements until the reinitialise or quit flag is set, or, in define mode, until `game`.
void run_loop(Engine& e, RunMode mode);
// Runs one command token; its arguments start at the script position.
void dispatch_command(Engine& e, std::string_view token, RunMode mode);
// Reads the command token at the script position `start` (the current one), runs it and caches which
// built-in command the position names, so that run_loop need not read and look up the same token
// again and again.
void read_and_dispatch(Engine& e, int32_t start);
// The '[' after the first one of the name tag at `tag_pos` that 【name】 became: "[[name]]", in
// UTF-8 "[[[name]]]".
int32_t extra_tag_brackets(const Engine& e, int32_t tag_pos);
// Resets the per-game state and jumps to *start.
void game_start(Engine& e);

// The script subsystem's lifecycle steps: aliases, arrays, bounds, the command cache and the random
// seed at each re-initialisation pass; the open CSV file closed at each game start; at exit the CSV
// file closed and the children of `winexec` reaped.
void script_reinit_defaults(Engine& e);
void script_game_start(Engine& e);
void script_exit(Engine& e);

}  // namespace kv
