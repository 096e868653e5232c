// Finds the loose file that a script-given name means in the game folder. Script names use '\' or
// '/' between folders, any letter case and bytes in the game's code page; files on disk may differ in
// case and are usually named in UTF-8. Each path component is matched case-insensitively against a
// cached directory listing, trying the raw bytes and their UTF-8 conversion.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// The path of an existing file named by `name` (relative to the game folder, or absolute), or nothing.
std::optional<std::string> resolve_game_file(Engine& e, std::string_view name);
// The path where a file of that name is or would be created (for writing): existing folders and an
// existing file are matched as for reading; a new last component keeps the name as given.
std::string game_path_for_write(Engine& e, std::string_view name);
// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);
// Forgets the cached directory listings (after the engine itself adds or removes files in bulk).
void forget_directory_listings(Engine& e);

}  // namespace kv
