#include "sound/sound_open.h"

#include <unistd.h>

#include <cstdio>

#include "engine/engine.h"
#include "archive/archive_index.h"
#include "archive/file_resolver.h"
#include "archive/produce_file.h"
#include "script/error_report.h"

namespace kv {

namespace {

int64_t file_size(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  return n;
}

// Opens a produced copy and removes its name at once: the open file stays readable, and nothing is
// left behind in the temporary folder.
std::FILE* open_and_unlink(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ::unlink(path.c_str());
  return f;
}

std::FILE* open_anywhere(Engine& e, std::string_view name, int64_t* base, int64_t* length) {
  *base = 0;
  if (auto path = resolve_game_file(e, name)) {
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (f) *length = file_size(f);
    return f;
  }
  if (auto entry = archive_lookup(e, name); entry && entry->type == 0) {
    std::FILE* f = open_entry_data(e, *entry);
    if (!f) return nullptr;
    *base = std::ftell(f);
    *length = entry->original_size;
    return f;
  }
  if (auto path = produce_file(e, name)) {
    std::FILE* f = open_and_unlink(*path);
    if (f) *length = file_size(f);
    return f;
  }
  return nullptr;
}

// The sound as the player gets it: converted by a sound plug-in when one applies, else the file
// itself from wherever it is. A failed conversion gives no file without the sound being missing.
std::FILE* open_for(Engine& e, std::string_view name, SoundUser user, int64_t* base, int64_t* length,
                    bool* missing) {
  *missing = false;
  *base = 0;
  if (auto library = sound_converter_for(e, name, user)) {
    ConvertedSound c = convert_sound(e, *library, name, user);
    *missing = c.missing;
    if (!c.path) return nullptr;
    std::FILE* f = open_and_unlink(*c.path);
    if (f) *length = file_size(f);
    return f;
  }
  std::FILE* f = open_anywhere(e, name, base, length);
  *missing = !f;
  return f;
}

}  // namespace

OpenedSound open_sound(Engine& e, std::string_view name, SoundUser user) {
  OpenedSound r;
  int64_t base = 0, length = 0;
  bool missing = false;
  std::FILE* f = open_for(e, name, user, &base, &length, &missing);
  if (!f) {
    r.missing = missing;
    return r;
  }
  if (length < 0) {
    std::fclose(f);
    return r;
  }
  r.file = sound::SoundFile::open_range(f, base, length);
  return r;
}

std::optional<std::string> read_sound_bytes(Engine& e, std::string_view name, size_t limit, SoundUser user) {
  int64_t base = 0, length = 0;
  bool missing = false;
  std::FILE* f = open_for(e, name, user, &base, &length, &missing);
  if (!f) return missing ? std::nullopt : std::optional<std::string>(std::string());
  std::string out;
  if (length >= 0 && size_t(length) <= limit && std::fseek(f, long(base), SEEK_SET) == 0) {
    out.resize(size_t(length));
    out.resize(std::fread(out.data(), 1, out.size(), f));
  }
  std::fclose(f);
  return out;
}

bool sound_exists(Engine& e, std::string_view name) {
  return resolve_game_file(e, name).has_value() || archive_lookup(e, name).has_value();
}

void sound_load_error(Engine& e, std::string_view name) {
  script_error(e, "ロードエラー", "ファイル" + script_text(e, name) + "を開けません。");
}

}  // namespace kv
