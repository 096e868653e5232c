/*
 * Builds the built-in command table at compile time by expanding each subsystem's command list
 * into name, handler and subsystem entries, closed by one empty entry. `all_commands` hands out
 * the table without that closing entry, and `find_command` looks names up through a hash map built
 * on the first lookup.
 */
#include "script/command_table.h"

#include <unordered_map>

namespace kv {
namespace {

// The subsystem of an entry is whichever KV_SUBSYSTEM is defined at its include, so menu commands
// are tagged "persist" and movie commands "sound".
const CommandEntry kCommands[] = {
#define KV_COMMAND(name) {#name, &cmd_##name, KV_SUBSYSTEM},
#define KV_SUBSYSTEM "app"
#include "app/app_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "archive"
#include "archive/archive_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "debug"
#include "debug/debug_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "graphics"
#include "graphics/graphics_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "persist"
#include "persist/persist_commands.def"
#include "player/menu_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "plugin"
#include "plugin/plugin_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "script"
#include "script/script_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "sound"
#include "sound/sound_commands.def"
#include "movie/movie_commands.def"
#undef KV_SUBSYSTEM
#define KV_SUBSYSTEM "text"
#include "text/text_commands.def"
#undef KV_SUBSYSTEM
#undef KV_COMMAND
    {"", nullptr, ""},
};

const std::unordered_map<std::string_view, const CommandEntry*>& index() {
  // Built once and never freed; its keys are views of the table's own names. If two entries share
  // a name, `emplace` keeps the first.
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string_view, const CommandEntry*>();
    for (const auto& c : all_commands()) m->emplace(c.name, &c);
    return m;
  }();
  return *map;
}

}  // namespace

const CommandEntry* const kCommandTable = kCommands;

std::span<const CommandEntry> all_commands() {
  // One less than the array's length leaves out the closing empty entry.
  return {kCommands, sizeof kCommands / sizeof kCommands[0] - 1};
}

const CommandEntry* find_command(std::string_view name) {
  const auto& m = index();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

}  // namespace kv
