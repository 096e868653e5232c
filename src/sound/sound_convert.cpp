// Sound plug-ins (`soundpressplgin "library|extension"`): a registered library converts a sound file
// the player does not read itself into a WAV or MIDI file in the private temporary folder, which the
// player then plays.
#include "sound/sound_convert.h"

#include <unistd.h>

#include "engine/engine.h"
#include "archive/ascii.h"
#include "archive/file_resolver.h"
#include "archive/produce_file.h"
#include "plugin/plugin.h"

namespace kv {

namespace {

// The text after the last '.', in lower case ('.' is never the second byte of a double-byte
// character, so a byte search finds only real dots).
std::string lower_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : ascii_lower(name.substr(dot + 1));
}

// The library of a `soundpressplgin` entry ("library|extension") when it is registered for `ext`.
std::optional<std::string_view> entry_library(std::string_view entry, std::string_view ext) {
  const size_t bar = entry.find('|');
  if (bar == std::string_view::npos || entry.substr(bar + 1) != ext) return std::nullopt;
  return entry.substr(0, bar);
}

// Whether the player reads files with this extension itself.
bool reads_itself(SoundUser user, const std::string& ext) {
  switch (user) {
    case SoundUser::Stream: return true;
    case SoundUser::WaveChannel: return ext == "wav" || ext == "ogg";
    case SoundUser::WavePlayer: return ext == "wav";
    case SoundUser::Midi: return ext == "mid";
  }
  return true;
}

}  // namespace

std::optional<std::string> sound_converter_for(Engine& e, std::string_view name, SoundUser user) {
  const std::string ext = lower_extension(name);
  if (reads_itself(user, ext)) return std::nullopt;
  for (const std::string& entry : e.sound.press_plugins) {
    const std::optional<std::string_view> found = entry_library(entry, ext);
    if (!found) continue;
    const std::string library(*found);
    // A library that cannot be loaded here (typically a Windows .dll with no .so beside it) leaves
    // the file to the built-in decoders, which read most formats such plug-ins were made for.
    if (use_builtin_reader(e, library, ext)) return std::nullopt;
    return library;
  }
  return std::nullopt;
}

bool sound_converter_registered(const Engine& e, std::string_view name) {
  const std::string ext = lower_extension(name);
  for (const std::string& entry : e.sound.press_plugins)
    if (entry_library(entry, ext)) return true;
  return false;
}

ConvertedSound convert_sound(Engine& e, const std::string& library, std::string_view name, SoundUser user) {
  ConvertedSound r;
  std::optional<std::string> source = resolve_game_file(e, name);
  bool produced = false;
  if (!source) {
    source = produce_file(e, name);
    produced = source.has_value();
  }
  if (!source) {
    r.missing = true;
    return r;
  }
  if (!e.app.temp_dir.empty()) {
    const std::string dest = e.app.temp_dir + (user == SoundUser::Midi ? "Kalvtmp.mid" : "Kalvtmp.wav");
    // A file left from an earlier conversion must not pass for this one's result.
    ::unlink(dest.c_str());
    if (plugin_run_sound_converter(e, library, *source, dest) && ::access(dest.c_str(), R_OK) == 0) r.path = dest;
  }
  // A copy written out from the archives served only as the converter's source.
  if (produced) ::unlink(source->c_str());
  return r;
}

}  // namespace kv
