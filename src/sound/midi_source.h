// MIDI through FluidSynth with a General MIDI SoundFont: the synthesiser renders straight into a
// mixer stream, and its file player is timed by the rendered samples, so MIDI keeps in step with the
// mixed audio (and with the virtual clock when headless).
#pragma once
#include <memory>
#include <string>

#include "sound/mixer.h"

namespace kv::sound {

// One synthesiser with the SoundFont loaded; made at the first MIDI play and kept for the next ones.
class MidiSynth;

// Null when no SoundFont could be loaded (MIDI then stays silent).
std::shared_ptr<MidiSynth> make_midi_synth(int rate);
// A source playing the MIDI file bytes; null when FluidSynth does not take them.
std::unique_ptr<Source> make_midi_source(std::shared_ptr<MidiSynth> synth, const std::string& bytes, bool loop);
// The SoundFont used: $KALVORET_SOUNDFONT when set, else Debian's General MIDI SoundFont.
std::string midi_soundfont_path();

}  // namespace kv::sound
