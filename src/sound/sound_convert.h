// Sound plug-ins (`soundpressplgin`): converting a file of a format the player does not read itself
// into a WAV file (wave channels, single wave player) or a MIDI file (MIDI player).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// Which player opens a sound: the wave channels read WAV and OGG themselves, the single wave player
// WAV, the MIDI player MIDI; the music stream (and everything else) converts nothing.
enum class SoundUser { Stream, WaveChannel, WavePlayer, Midi };

// The library of the first sound plug-in registered for the name's extension (the text after the
// last '.', in lower case), when the player does not read that extension itself and the library can
// be loaded here.
std::optional<std::string> sound_converter_for(Engine& e, std::string_view name, SoundUser user);

// Whether any sound plug-in is registered for the name's extension (usable here or not).
bool sound_converter_registered(const Engine& e, std::string_view name);

struct ConvertedSound {
  std::optional<std::string> path;  // the converted file (Kalvtmp.wav or Kalvtmp.mid); the caller deletes it
  bool missing = false;             // the source was found nowhere
};
// Runs the library's `expand` on the sound: the source is the loose file or a copy written out from
// the archives (deleted afterwards); the destination is Kalvtmp.wav (Kalvtmp.mid for the MIDI player)
// in the private temporary folder. No path when the library has no `expand` or it wrote nothing.
ConvertedSound convert_sound(Engine& e, const std::string& library, std::string_view name, SoundUser user);

}  // namespace kv
