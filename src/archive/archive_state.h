// State of the archive subsystem, owned by the engine object: the archive settings and name index,
// the reader registries, the plug-in library cache and the resolver's directory listings.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv {

// Where an archive entry's stored bytes are. `data_offset` is counted from the start of the archive
// body: readers add the archive prefix length when they seek.
struct ArchiveEntry {
  std::string archive;  // path of the archive file
  uint8_t type = 0;     // 0 stored, 1 SPB picture, 2 LZSS
  uint32_t data_offset = 0;
  uint32_t stored_size = 0;
  uint32_t original_size = 0;
};

struct IndexEntry {
  std::string name;  // lower case, '\' between folders
  uint16_t archive = 0;  // index into ArchiveState::index_archives
  uint8_t type = 0;
  uint32_t data_offset = 0;
  uint32_t stored_size = 0;
  uint32_t original_size = 0;
};

constexpr size_t kIndexBuckets = 256;
constexpr size_t kMaxReaderEntries = 50;
constexpr size_t kMaxCachedLibraries = 256;

struct CachedLibrary {
  std::string name;      // as the script gave it, compared byte for byte
  void* handle = nullptr;  // null when loading failed: every lookup in it fails
  std::string error;       // why loading failed ("" when loaded)
};

// One directory's listing as the resolver saw it, for case-insensitive matching.
struct DirListing {
  int64_t mtime_ns = 0;
  std::map<std::string, std::string> by_folded;  // folded name -> name on disk (first seen wins)
};

struct ArchiveState {
  bool enabled = false;      // `kva`, `kv2` or `kv3` given
  int32_t prefix_length = 0; // bytes before the archive body
  std::string folder;        // archive folder; empty = the game folder
  std::string extra_folder;  // additional folder; empty = none

  bool index_built = false;
  std::vector<std::string> index_archives;  // archive paths the index refers to
  std::array<std::vector<IndexEntry>, kIndexBuckets> buckets;

  std::vector<std::string> image_readers;    // `spi`: "library|extension", lower case
  std::vector<std::string> archive_readers;  // `arc`: "archive|library", lower case
  std::vector<CachedLibrary> libraries;

  std::map<std::string, DirListing> listings;  // directory path -> listing
};

}  // namespace kv
