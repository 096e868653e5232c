// Opening a sound by the name a script gives: a loose file of the game folder (found by the file
// resolver), a stored archive entry read in place, or an entry produced into the private temporary
// folder (packed entries, archive readers) and opened there.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sound/sound_convert.h"
#include "sound/sound_file.h"

namespace kv {

struct Engine;

struct OpenedSound {
  std::unique_ptr<sound::SoundFile> file;  // null when missing or not a sound the decoder reads
  bool missing = false;                     // found nowhere
};

// `user` is the player opening it: a sound plug-in registered for the name's extension converts a
// file of a format that player does not read itself (sound_convert.h); a plug-in without `expand`
// gives no file (the player stays silent).
OpenedSound open_sound(Engine& e, std::string_view name, SoundUser user = SoundUser::Stream);
// The whole file's bytes (MIDI files); nothing when found nowhere, empty when a sound plug-in could
// not convert it. Files over `limit` are refused.
std::optional<std::string> read_sound_bytes(Engine& e, std::string_view name, size_t limit,
                                            SoundUser user = SoundUser::Stream);
// Whether a name is found loose or in the archives.
bool sound_exists(Engine& e, std::string_view name);
// The load error: "ロードエラー" / "ファイル%sを開けません。".
[[noreturn]] void sound_load_error(Engine& e, std::string_view name);

}  // namespace kv
