// MIDI through FluidSynth with a General MIDI SoundFont: the synthesiser renders into a mixer
// stream, and its file player is timed by the rendered samples, so MIDI keeps in step with the
// mixed audio (and with the virtual clock when headless).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "sound/mixer.h"

namespace kv::sound {

// One synthesiser with the SoundFont loaded; made at the first MIDI play and kept for the next ones.
class MidiSynth;

// Null when the SoundFont `font` could not be loaded (MIDI then stays silent). An empty `font` gives
// a synthesiser without instruments: the sequencer runs, nothing sounds.
std::shared_ptr<MidiSynth> make_midi_synth(int rate, const std::string& font);
// Whether a standard MIDI file holds at least one note (a note-on with a velocity) before its data
// ends or turns out damaged. A song without one is silent; looping it would repeat nothing forever.
bool midi_has_notes(std::string_view bytes);
// A source playing the MIDI file bytes; null when they hold no note. A song FluidSynth refuses
// plays nothing.
std::unique_ptr<Source> make_midi_source(std::shared_ptr<MidiSynth> synth, const std::string& bytes, bool loop);
// The SoundFont used: $KALVORET_SOUNDFONT when set, else Debian's General MIDI SoundFont.
std::string midi_soundfont_path();

}  // namespace kv::sound
