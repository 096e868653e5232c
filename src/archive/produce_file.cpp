/*
 * Turns a resource name into a real file in the engine's temporary folder. produce_file first asks
 * the game's own archive index; on a hit the entry is copied raw, LZSS-decoded, or refused with a
 * script error when it is SPB. Otherwise each registered "archive|library" reader is tried in
 * registration order. The built-in reader, which parses a big-endian index, is used when the
 * library's last component is its name, and a plug-in's GetFileInfo and GetFile exports are used
 * for any other library. The first reader that succeeds ends the search.
 */
#include "archive/produce_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "archive/archive_index.h"
#include "archive/file_resolver.h"
#include "archive/library_cache.h"
#include "archive/lzss.h"
#include "script/error_report.h"

namespace kv {

namespace {

constexpr const char* kBuiltInReader = "kalvunarc.dll";
constexpr uint32_t kFileInfoRecordSize = 1024;

using GetFileInfoFn = int (*)(const char* archive, long offset, const char* name, unsigned flag, void* info);
using GetFileFn = int (*)(const char* archive, long position, const char* dest, unsigned flag, void* progress,
                          long user);

// Copies up to `count` bytes in 64 KiB pieces and returns false only when a write falls short; a
// short read just ends the copy with what was read.
bool copy_bytes(std::FILE* in, std::FILE* out, uint32_t count) {
  char buf[1 << 16];
  while (count > 0) {
    size_t want = count < sizeof buf ? count : sizeof buf;
    size_t got = std::fread(buf, 1, want, in);
    if (got && std::fwrite(buf, 1, got, out) != got) return false;
    if (got < want) return true;  // the archive ended early: what was there is the file
    count -= uint32_t(got);
  }
  return true;
}

[[noreturn]] void cannot_open(Engine& e, const std::string& path) {
  script_error(e, "エラー", script_text(e, path) + "が開けませんでした。");
}

// Extracts a name the game's own archives hold.
std::string extract_archive_entry(Engine& e, const ArchiveEntry& entry, const std::string& target) {
  // The output is opened only after the entry opened. When either fails, whatever did open is
  // closed before the script error, which does not return.
  std::FILE* in = open_entry_data(e, entry);
  std::FILE* out = in ? std::fopen(target.c_str(), "wb") : nullptr;
  if (!in || !out) {
    if (in) std::fclose(in);
    cannot_open(e, target);
  }
  bool ok = true;
  // Type 0 is stored raw (original_size bytes) and type 1 is SPB, which is not decoded here. Any
  // other type is LZSS over stored_size bytes.
  if (entry.type == 0) ok = copy_bytes(in, out, entry.original_size);
  else if (entry.type != 1) ok = lzss_decode_to_file(in, entry.stored_size, out);
  std::fclose(in);
  std::fclose(out);
  // A picture coded as SPB has no file form; the empty file stays for the caller to delete.
  if (entry.type == 1) cannot_open(e, target);
  (void)ok;
  return target;
}

// The simple archive format the built-in reader handles: count, data start, then name / offset / size.
bool builtin_reader(Engine& e, const std::string& archive, const std::string& key, const std::string& target) {
  auto path = resolve_game_file(e, archive);
  if (!path) return false;
  std::FILE* f = std::fopen(path->c_str(), "rb");
  if (!f) return false;
  auto be = [&](int bytes, uint32_t& v) {
    v = 0;
    for (int i = 0; i < bytes; ++i) {
      int c = std::fgetc(f);
      if (c == EOF) return false;
      v = v << 8 | uint32_t(c);
    }
    return true;
  };
  bool found = false;
  uint32_t count, data_start, offset = 0, size = 0;
  // All fields are big-endian: a 2-byte entry count and a 4-byte data start, then per entry a
  // zero-terminated name, a 4-byte offset and a 4-byte size. The scan stops at the first name
  // equal to the key, so a later duplicate is never used.
  if (be(2, count) && be(4, data_start)) {
    std::string name;
    for (uint32_t i = 0; i < count && !found; ++i) {
      name.clear();
      int c;
      while ((c = std::fgetc(f)) != EOF && c != 0) name += char(c);
      if (c == EOF || !be(4, offset) || !be(4, size)) break;
      found = name == key;
    }
  }
  bool written = false;
  if (found && std::fseek(f, long(data_start) + long(offset), SEEK_SET) == 0) {
    if (std::FILE* out = std::fopen(target.c_str(), "wb")) {
      written = copy_bytes(f, out, size);
      // fclose sits before the && so the file is closed even when the copy failed, and a failed
      // close also counts as failure.
      written = std::fclose(out) == 0 && written;
    }
  }
  std::fclose(f);
  return written;
}

bool plugin_reader(Engine& e, const std::string& archive, const std::string& library, const std::string& request) {
  auto info_fn = reinterpret_cast<GetFileInfoFn>(library_symbol(e, library, "GetFileInfo"));
  if (!info_fn) return false;
  alignas(8) unsigned char info[kFileInfoRecordSize];
  std::memset(info, 0, sizeof info);
  std::string archive_path = resolve_game_file(e, archive).value_or(game_path_for_write(e, archive));
  // The record starts zeroed. After a zero return, the 4 bytes at offset 8 are read as the entry's
  // position in host byte order, and 0 is taken as not found.
  if (info_fn(archive_path.c_str(), 0, request.c_str(), 0x80, info) != 0) return false;
  uint32_t position;
  std::memcpy(&position, info + 8, 4);
  if (position == 0) return false;
  auto get_fn = reinterpret_cast<GetFileFn>(library_symbol(e, library, "GetFile"));
  if (!get_fn) return false;
  return get_fn(archive_path.c_str(), long(position), e.app.temp_dir.c_str(), 0, nullptr, 0) == 0;
}

}  // namespace

std::string last_component(std::string_view name, const CodePage& cp) {
  size_t cut = last_path_separator(name, cp);
  // Example: "bg\a.bmp" gives "a.bmp", while "bg\" gives "" because nothing follows the separator.
  std::string last(cut == std::string_view::npos ? name : name.substr(cut + 1));
  if (last == "." || last == "..") return {};
  return last;
}

std::optional<std::string> produce_file(Engine& e, std::string_view name) {
  std::string request(name);
  // Slashes become backslashes before any lookup, so both spellings reach the same entry.
  for (char& c : request)
    if (c == '/') c = '\\';
  const std::string last = last_component(request, e.codepage);
  if (last.empty() || e.app.temp_dir.empty()) return std::nullopt;

  if (auto entry = archive_lookup(e, request)) return extract_archive_entry(e, *entry, e.app.temp_dir + last);

  const std::string key = archive_key(request, e.codepage);
  // The target takes the last component of the archive key, not of the request as typed.
  const std::string target = e.app.temp_dir + last_component(key, e.codepage);
  for (const std::string& reader : e.archive.archive_readers) {
    size_t bar = reader.find('|');
    if (bar == std::string::npos) continue;
    const std::string archive = reader.substr(0, bar);
    const std::string library = reader.substr(bar + 1);
    bool ok = last_component(library, e.codepage) == kBuiltInReader ? builtin_reader(e, archive, key, target)
                                                         : plugin_reader(e, archive, library, request);
    if (!ok) continue;
    // A plug-in writes the file under its own spelling of the name.
    if (auto real = resolve_game_file(e, target)) return real;
    return target;
  }
  return std::nullopt;
}

}  // namespace kv
