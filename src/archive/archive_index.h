// Archives `arc.kva`, `arc1.kva` ... `arc9.kva`: the entry table format, the search order over the
// archive folder and the additional folder, the 256-bucket name index built at the first game start,
// and the lookup that scans the tables before the index exists.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_state.h"
#include "script/codepage.h"

namespace kv {

struct Engine;

// One record of an entry table, with its offset already made body-relative (data start + offset).
struct TableEntry {
  std::string name;  // as stored
  uint8_t type = 0;
  uint32_t data_offset = 0;
  uint32_t stored_size = 0;
  uint32_t original_size = 0;
};

// Reads the entry table of an archive body from `f` (positioned at the body), calling `visit` for each
// entry in order until it returns false. Returns false when the table ended early (a short read).
bool read_entry_table(std::FILE* f, const std::function<bool(const TableEntry&)>& visit);
// The same over bytes in memory (the body); used by the fuzz target and the archive tool.
bool parse_entry_table(std::string_view body, const std::function<bool(const TableEntry&)>& visit);

// Bucket of a lower-cased name: sum of (byte as signed 8-bit x its position), low eight bits.
uint8_t index_bucket(std::string_view lowered);
// A request as the index stores names: '/' becomes '\', ASCII letters lower-cased (trail bytes of
// double-byte characters in the code page kept as they are).
std::string archive_key(std::string_view name, const CodePage& cp = default_codepage());

// The archive settings of the define block: archives on with `extra` more prefix bytes (0 `kva`, 1
// `kv2`, 2 `kv3`; they add up), and the archive folder and the additional folder (a closing separator
// dropped).
void enable_archives(Engine& e, int32_t extra_prefix_bytes);
void set_archive_folder(Engine& e, std::string_view folder);
void set_extra_archive_folder(Engine& e, std::string_view folder);

// The archive files of the search order that exist (each folder stops at its first missing file).
std::vector<std::string> archive_set(Engine& e);

// Finds a name in the archives; nothing when archives are off or no archive holds it.
std::optional<ArchiveEntry> archive_lookup(Engine& e, std::string_view name);
// Builds the name index once (later calls do nothing).
void build_archive_index(Engine& e);
// Opens the entry's archive positioned at its stored bytes (the archive prefix skipped).
std::FILE* open_entry_data(Engine& e, const ArchiveEntry& entry);
// Reads up to `count` bytes of the entry's stored data; fewer when the archive ends early.
std::optional<std::string> read_entry_bytes(Engine& e, const ArchiveEntry& entry, uint32_t count);

// The archive subsystem's lifecycle steps: the default transparency mode of pictures back to
// `leftup` at each re-initialisation pass; the name index built at a game start with archives on.
// (At exit the library cache is emptied: free_libraries in library_cache.h.)
void archive_reinit_defaults(Engine& e);
void archive_game_start(Engine& e);

}  // namespace kv
