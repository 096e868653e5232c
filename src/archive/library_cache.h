// Plug-in libraries and the reader registries. Every plug-in library is loaded once through the
// library cache (at most 256 libraries, a failed load is remembered too). A script naming `name.dll`
// gets `name.so` from the game folder, else the name as given (relative to the game folder). Names
// that leave the game folder (absolute, or with a `..` component) are refused.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_state.h"

namespace kv {

struct Engine;

// The address of `symbol` in library `library`, or null (library missing, cache full, no such export).
void* library_symbol(Engine& e, std::string_view library, const char* symbol);
// The cache entry of a library, loading it on first use; null when the cache is full. The pointer is
// valid until the next library is loaded.
const CachedLibrary* cached_library(Engine& e, std::string_view library);
// Unloads every cached library (exit sequence).
void free_libraries(Engine& e);

// `spi` and `arc`: adds "library|extension" / "archive|library", lower-cased. A 51st entry is a
// script error.
void register_image_reader(Engine& e, std::string_view entry);
void register_archive_reader(Engine& e, std::string_view entry);
// The library of the first image reader registered for `extension` (lower case), if any.
std::optional<std::string> image_reader_for(Engine& e, std::string_view extension);

}  // namespace kv
