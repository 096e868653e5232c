// The debug window and its logs: what the run loop, the dispatcher and the readers call while an
// author traces a script.
#pragma once
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kv {

// The file in the current (game) folder the trace is appended to while `debuglog` is on.
constexpr const char* kDebugLogFile = "debuglog.txt";
// The marker file `chkdbg` looks for in the game folder.
constexpr const char* kDebugCheckMarker = "kalvoret.debug";

// Whether the debug window is open: commands and variable reads are traced only then.
inline bool debug_window_open(const Engine& e) { return e.debug.window.open; }

// Opens the debug window unless it is open (`createdebugwindow`, the `d` key).
void open_debug_window(Engine& e);
void close_debug_window(Engine& e);
// The command trace: "N.txt line:L 命令:NAME" and the whole script line; replaces the trace.
void debug_trace_command(Engine& e, std::string_view token);
// One variable or alias read (UTF-8), appended to the trace.
void debug_trace_variable(Engine& e, std::string_view line);
// After each command: with the step box ticked, wait for the "ステップ実行中" box.
void debug_step_check(Engine& e);
// A re-initialisation pass: logging (`debuglog`) is off again.
void debug_reinit_defaults(Engine& e);

}  // namespace kv
