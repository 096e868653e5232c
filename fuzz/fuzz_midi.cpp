// MIDI songs from untrusted bytes, through the note scan and into the synthesiser's sequencer: the
// bytes become the track of a standard MIDI file (with a header whose format and division come from
// the first bytes, so random input reaches the sequencer), which is played looping for a stretch.
// A synthesiser without a SoundFont runs the same sequencer silently.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/midi_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<kv::sound::MidiSynth> synth = kv::sound::make_midi_synth(44100, "");
  if (!synth || size < 3) return 0;
  std::string raw(reinterpret_cast<const char*>(data), size);
  std::string track = raw.substr(3);
  auto be32 = [](size_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  std::string song = "MThd" + be32(6) + std::string{0, char(data[0] % 3), 0, 1, char(data[1]), char(data[2])} +
                     "MTrk" + be32(track.size()) + track;
  for (const std::string& bytes : {song, raw}) {
    auto src = kv::sound::make_midi_source(synth, bytes, true);
    if (!src) continue;
    std::vector<float> buf(2 * 4096);
    // Under a second: a looping song keeps giving frames, an ended one stops early.
    for (int i = 0; i < 8 && src->read(buf.data(), 4096) == 4096; ++i) {
    }
  }
  return 0;
}
