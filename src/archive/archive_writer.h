// Writing archives (for the archive tool and for test fixtures) and decoding single entries of an
// archive held in memory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_index.h"

namespace kv {

struct ArchiveInput {
  std::string name;  // relative path, '\' between folders
  uint8_t type = 0;  // 0 stored, 1 SPB (data must be a BMP file), 2 LZSS
  std::string data;  // the original bytes
};

// The archive file: `prefix` bytes of zero, then the body with its entry table and stored data.
// An SPB entry whose data is no readable BMP is an error (nothing returned).
std::optional<std::string> build_archive(const std::vector<ArchiveInput>& entries, size_t prefix = 0);

// The original bytes of one entry of an archive body (SPB entries come back as a 24-bit BMP file).
std::optional<std::string> decode_entry(std::string_view body, const TableEntry& entry);

}  // namespace kv
