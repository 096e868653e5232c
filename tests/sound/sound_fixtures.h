// Sounds made at test time: tones written with libsndfile in any format it writes, a tiny MIDI file,
// and the reading and measuring of what a run wrote with --audio-out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/harness.h"

namespace kv::test {

struct Tone {
  int format = 0;          // libsndfile format; 0 = 16-bit PCM WAV
  int rate = 44100;
  int channels = 1;
  double seconds = 1.0;
  double freq = 441.0;
  double amplitude = 0.5;  // of full scale
};

// The bytes of a sound file holding a sine tone.
std::string tone_file(const Tone& t);
// A format-0 MIDI file: one piano note held for `ms` at 120 beats per minute.
std::string midi_file(int ms);

// What a run wrote to its audio output: interleaved stereo samples at `rate`.
struct Heard {
  int rate = 0;
  std::vector<int16_t> samples;
  size_t frames() const { return samples.size() / 2; }
  // Root mean square (full scale 1.0) of frames [from_ms, to_ms).
  double rms(int from_ms, int to_ms) const;
  // The first frame above silence, in ms; -1 when all is silent.
  int first_sound_ms() const;
  // The last frame above silence, in ms; -1 when all is silent.
  int last_sound_ms() const;
};
Heard read_heard(const std::string& path);

// A game run whose mixer output goes to a WAV file in the game folder; `files` adds sound files.
struct SoundRun {
  RunResult result;
  Heard heard;
};
SoundRun run_sound_script(const std::string& body, RunOptions opts = {});
// The same with a whole script (define block included).
SoundRun run_sound_game(const std::string& script, RunOptions opts = {});

// RMS of a full-scale-`amplitude` sine.
inline double sine_rms(double amplitude) { return amplitude * 0.70710678; }

}  // namespace kv::test
