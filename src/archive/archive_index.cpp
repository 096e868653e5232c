#include "archive/archive_index.h"

#include <cstring>

#include "engine/engine.h"
#include "archive/file_resolver.h"

namespace kv {

namespace {

constexpr int kNumberedArchives = 9;
// Entry names are paths; a name longer than this is a corrupt table, not a file.
constexpr size_t kMaxEntryName = 4096;

// Byte source over a FILE or a memory range, so the table parser is written once.
struct ByteSource {
  std::FILE* f = nullptr;
  std::string_view mem;
  size_t at = 0;
  bool get(uint8_t& b) {
    if (f) {
      int c = std::fgetc(f);
      if (c == EOF) return false;
      b = uint8_t(c);
      return true;
    }
    if (at >= mem.size()) return false;
    b = uint8_t(mem[at++]);
    return true;
  }
  bool be(int bytes, uint32_t& v) {
    v = 0;
    for (int i = 0; i < bytes; ++i) {
      uint8_t b;
      if (!get(b)) return false;
      v = v << 8 | b;
    }
    return true;
  }
};

bool parse_table(ByteSource& src, const std::function<bool(const TableEntry&)>& visit) {
  uint32_t count, data_start;
  if (!src.be(2, count) || !src.be(4, data_start)) return false;
  TableEntry t;
  for (uint32_t i = 0; i < count; ++i) {
    t.name.clear();
    for (;;) {
      uint8_t b;
      if (!src.get(b)) return false;
      if (b == 0) break;
      if (t.name.size() >= kMaxEntryName) return false;
      t.name += char(b);
    }
    uint32_t type, offset;
    if (!src.be(1, type) || !src.be(4, offset) || !src.be(4, t.stored_size) || !src.be(4, t.original_size))
      return false;
    t.type = uint8_t(type);
    t.data_offset = data_start + offset;
    if (!visit(t)) return true;
  }
  return true;
}

std::string folder_prefix(const std::string& folder) { return folder.empty() ? std::string() : folder + "\\"; }

// Opens an archive by its script-style path (folder + '\' + arc%d.kva), through the resolver.
std::FILE* open_archive(Engine& e, const std::string& path) {
  auto real = resolve_game_file(e, path);
  if (!real) return nullptr;
  return std::fopen(real->c_str(), "rb");
}

bool skip_prefix(Engine& e, std::FILE* f) {
  return e.archive.prefix_length == 0 || std::fseek(f, e.archive.prefix_length, SEEK_SET) == 0;
}

}  // namespace

bool read_entry_table(std::FILE* f, const std::function<bool(const TableEntry&)>& visit) {
  ByteSource src;
  src.f = f;
  return parse_table(src, visit);
}

bool parse_entry_table(std::string_view body, const std::function<bool(const TableEntry&)>& visit) {
  ByteSource src;
  src.mem = body;
  return parse_table(src, visit);
}

uint8_t index_bucket(std::string_view lowered) {
  // Unsigned arithmetic wraps like the signed sum would; only the low eight bits count.
  uint32_t sum = 0;
  for (size_t i = 0; i < lowered.size(); ++i) sum += uint32_t(int32_t(int8_t(lowered[i])) * int32_t(i));
  return uint8_t(sum & 0xFF);
}

std::string archive_key(std::string_view name, const CodePage& cp) {
  std::string k = fold_name_case(name, cp);
  // '/' is never a trail byte (they start at 0x40), so every '/' is a separator.
  for (char& c : k)
    if (c == '/') c = '\\';
  return k;
}

std::vector<std::string> archive_set(Engine& e) {
  std::vector<std::string> out;
  auto add_folder = [&](const std::string& folder) {
    std::string p = folder_prefix(folder);
    for (int i = 0; i <= kNumberedArchives; ++i) {
      std::string path = p + (i == 0 ? std::string("arc.kva") : "arc" + std::to_string(i) + ".kva");
      if (!resolve_game_file(e, path)) break;
      out.push_back(path);
    }
  };
  add_folder(e.archive.folder);
  if (!e.archive.extra_folder.empty()) add_folder(e.archive.extra_folder);
  return out;
}

void build_archive_index(Engine& e) {
  ArchiveState& a = e.archive;
  if (a.index_built) return;
  a.index_built = true;
  for (const std::string& path : archive_set(e)) {
    std::FILE* f = open_archive(e, path);
    if (!f) return;
    const uint16_t id = uint16_t(a.index_archives.size());
    a.index_archives.push_back(path);
    bool complete = skip_prefix(e, f) && read_entry_table(f, [&](const TableEntry& t) {
      IndexEntry ie{archive_key(t.name, e.codepage), id, t.type, t.data_offset, t.stored_size, t.original_size};
      a.buckets[index_bucket(ie.name)].push_back(std::move(ie));
      return true;
    });
    std::fclose(f);
    // A short table stops the whole build; what was inserted so far stays.
    if (!complete) return;
  }
}

std::optional<ArchiveEntry> archive_lookup(Engine& e, std::string_view name) {
  ArchiveState& a = e.archive;
  if (!a.enabled) return std::nullopt;
  const std::string key = archive_key(name, e.codepage);
  if (a.index_built) {
    for (const IndexEntry& ie : a.buckets[index_bucket(key)]) {
      if (ie.name.size() == key.size() && ie.name[0] == key[0] && ie.name == key)
        return ArchiveEntry{a.index_archives[ie.archive], ie.type, ie.data_offset, ie.stored_size, ie.original_size};
    }
    return std::nullopt;
  }
  // Before the index exists every archive's table is read; stored names are compared as they are,
  // so an upper-case stored name only matches once the index (which lower-cases) is built.
  for (const std::string& path : archive_set(e)) {
    std::FILE* f = open_archive(e, path);
    if (!f) continue;
    std::optional<ArchiveEntry> found;
    if (skip_prefix(e, f)) {
      read_entry_table(f, [&](const TableEntry& t) {
        if (t.name != key) return true;
        found = ArchiveEntry{path, t.type, t.data_offset, t.stored_size, t.original_size};
        return false;
      });
    }
    std::fclose(f);
    if (found) return found;
  }
  return std::nullopt;
}

std::FILE* open_entry_data(Engine& e, const ArchiveEntry& entry) {
  std::FILE* f = open_archive(e, entry.archive);
  if (!f) return nullptr;
  if (std::fseek(f, long(e.archive.prefix_length) + long(entry.data_offset), SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

std::optional<std::string> read_entry_bytes(Engine& e, const ArchiveEntry& entry, uint32_t count) {
  std::FILE* f = open_entry_data(e, entry);
  if (!f) return std::nullopt;
  std::string out;
  // Read in pieces so a corrupt size field cannot make us allocate far beyond the file.
  char buf[1 << 16];
  while (out.size() < count) {
    size_t want = std::min<size_t>(sizeof buf, count - out.size());
    size_t got = std::fread(buf, 1, want, f);
    out.append(buf, got);
    if (got < want) break;
  }
  std::fclose(f);
  return out;
}

}  // namespace kv
