// Finds the loose file that a script-given name means in the game folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// The path of an existing file named by `name` (relative to the game folder, or absolute), or nothing.
std::optional<std::string> resolve_game_file(Engine& e, std::string_view name);
// The path where a file of that name is or would be created (for writing).
std::string game_path_for_write(Engine& e, std::string_view name);
// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace kv
