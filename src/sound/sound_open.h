// Opening a sound by the name a script gives: a loose file of the game folder (found by the file
// resolver), a stored archive entry read in place, or an entry produced into the private temporary
// folder (packed entries, archive readers) and opened there.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sound/sound_file.h"

namespace kv {

struct Engine;

struct OpenedSound {
  std::unique_ptr<sound::SoundFile> file;  // null when missing or not a sound the decoder reads
  bool missing = false;                     // found nowhere
};

OpenedSound open_sound(Engine& e, std::string_view name);
// The whole file's bytes (MIDI files); nothing when found nowhere. Files over `limit` are refused.
std::optional<std::string> read_sound_bytes(Engine& e, std::string_view name, size_t limit);
// Whether a name is found loose or in the archives.
bool sound_exists(Engine& e, std::string_view name);
// The load error: "ロードエラー" / "ファイル%sを開けません。".
[[noreturn]] void sound_load_error(Engine& e, std::string_view name);

}  // namespace kv
