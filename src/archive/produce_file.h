// The file access path: turns a resource name into a real file in the engine's private temporary
// folder, extracted from the game's archives or from an archive handled by an archive reader. The
// caller uses the file and deletes it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "script/codepage.h"

namespace kv {

struct Engine;

// The path of the produced file, or nothing when no archive holds the name. Only the name's last
// path component names the file, so it always lands inside the temporary folder.
std::optional<std::string> produce_file(Engine& e, std::string_view name);

// The last path component of a name ('\' or '/' separated, in the code page `cp`); empty for names that
// cannot name a file of their own ("", ".", "..", or a name ending in a separator).
std::string last_component(std::string_view name, const CodePage& cp = default_codepage());

}  // namespace kv
