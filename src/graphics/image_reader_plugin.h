// Image reader plug-ins registered with `spi`: libraries exporting
//   int GetPicture(const char* source, long length, unsigned flag, void** info, void** bits,
//                  void* progress, long user);
// File form: source is a path, length 0, flag 0. Memory form: source points at `length` bytes, flag 1.
// On success (0) `*info` holds a 40-byte BITMAPINFOHEADER followed by its colour table and `*bits`
// the bottom-up pixel rows; both are blocks from malloc() that the engine frees.
#pragma once
#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace kv {

struct Engine;

// Decodes through the image reader of `library`; false (surface empty) when it is missing or fails.
bool read_with_plugin_file(Engine& e, const std::string& library, const std::string& path, Surface& dst);
bool read_with_plugin_memory(Engine& e, const std::string& library, std::string_view bytes, Surface& dst);

}  // namespace kv
