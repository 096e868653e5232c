// The built-in command table, generated from the command lists (*_commands.def) of the subsystems, so
// the names, handlers and owners cannot drift apart.
#pragma once
#include <span>
#include <string_view>

namespace kv {

struct Engine;
using CommandHandler = void (*)(Engine&);

#define KV_COMMAND(name) void cmd_##name(Engine& e);
#include "app/app_commands.def"
#include "archive/archive_commands.def"
#include "debug/debug_commands.def"
#include "graphics/graphics_commands.def"
#include "persist/persist_commands.def"
#include "player/menu_commands.def"
#include "plugin/plugin_commands.def"
#include "script/script_commands.def"
#include "sound/sound_commands.def"
#include "movie/movie_commands.def"
#include "text/text_commands.def"
#undef KV_COMMAND

struct CommandEntry {
  std::string_view name;
  CommandHandler handler;
  std::string_view subsystem;
};

// The entry of a lower-case command name, or nullptr.
const CommandEntry* find_command(std::string_view name);
std::span<const CommandEntry> all_commands();
// The same entries as a plain array, for the dispatcher's cached path (no call per command).
extern const CommandEntry* const kCommandTable;

}  // namespace kv
