/*
 * Makes the sound files tests feed in and measures what a run wrote. tone_file and midi_file build
 * input bytes; run_sound_game points the engine's audio output at a WAV in a temporary folder,
 * runs the script, and read_heard loads that WAV as 16-bit samples for rms and the sound-time
 * helpers.
 */
#include "sound/sound_fixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kv::test {

// libsndfile writes to a path, so the tone goes through a temporary file whose bytes are returned;
// an empty string if it cannot be opened. Every channel gets the same sample, and the frame count
// truncates: 1.0 s at 44100 Hz is 44100 frames.
std::string tone_file(const Tone& t) {
  TempDir dir;
  std::string path = dir.path() + "/tone";
  SF_INFO info{};
  info.samplerate = t.rate;
  info.channels = t.channels;
  info.format = t.format ? t.format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return "";
  size_t frames = size_t(t.seconds * t.rate);
  std::vector<float> buf(frames * size_t(t.channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < t.channels; ++c)
      buf[i * size_t(t.channels) + size_t(c)] = float(t.amplitude * std::sin(2 * M_PI * t.freq * double(i) / t.rate));
  sf_writef_float(f, buf.data(), sf_count_t(frames));
  sf_close(f);
  return read_file(path);
}

std::string midi_file(int ms) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  // 480 ticks per beat at 120 bpm: 960 ticks per second.
  uint32_t ticks = uint32_t(ms) * 960 / 1000;
  // Variable-length delta time, seven bits per byte with the high bit on all but the last, leading
  // zero groups skipped: 800 ms gives 768 ticks, written as 0x86 then 0x00.
  std::string vlq;
  for (int shift = 21; shift > 0; shift -= 7)
    if (ticks >> shift) vlq += char(0x80 | ((ticks >> shift) & 0x7F));
  vlq += char(ticks & 0x7F);
  std::string track;
  track += std::string("\x00\xC0\x00", 3);          // program 0: piano
  track += std::string("\x00\x90\x3C\x64", 4);      // note on, middle C
  track += vlq + std::string("\x80\x3C\x40", 3);    // note off after `ms`
  track += std::string("\x00\xFF\x2F\x00", 4);      // end of track
  std::string m = "MThd" + be32(6) + std::string("\x00\x00\x00\x01\x01\xE0", 6);
  m += "MTrk" + be32(uint32_t(track.size())) + track;
  return m;
}

double Heard::rms(int from_ms, int to_ms) const {
  // Both ends become frame indices, and the sum covers both interleaved channels; an empty or
  // past-the-end window gives exactly 0, which tests compare with 0.0. At 44100 Hz, 0 to 10 ms is
  // frames 0 to 441, 882 samples.
  size_t a = size_t(int64_t(from_ms) * rate / 1000), b = size_t(int64_t(to_ms) * rate / 1000);
  b = std::min(b, frames());
  if (a >= b) return 0;
  double sum = 0;
  for (size_t i = a * 2; i < b * 2; ++i) sum += double(samples[i]) * double(samples[i]);
  return std::sqrt(sum / double((b - a) * 2)) / 32768.0;
}

int Heard::first_sound_ms() const {
  // A sample above 64 in 16-bit units on either channel counts as sound; i / 2 turns the sample
  // index into its frame.
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::abs(samples[i]) > 64) return int(int64_t(i / 2) * 1000 / rate);
  return -1;
}

int Heard::last_sound_ms() const {
  for (size_t i = samples.size(); i-- > 0;)
    if (std::abs(samples[i]) > 64) return int(int64_t(i / 2) * 1000 / rate);
  return -1;
}

Heard read_heard(const std::string& path) {
  Heard h;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  // On failure the result keeps rate 0 and no samples, so rms gives 0 and the sound times give -1.
  if (!f) return h;
  h.rate = info.samplerate;
  h.samples.resize(size_t(info.frames) * size_t(info.channels));
  sf_readf_short(f, h.samples.data(), info.frames);
  sf_close(f);
  return h;
}

SoundRun run_sound_script(const std::string& body, RunOptions opts) {
  return run_sound_game(game_body(body), std::move(opts));
}

SoundRun run_sound_game(const std::string& script, RunOptions opts) {
  SoundRun r;
  auto out = std::make_shared<TempDir>();
  std::string path = out->path() + "/heard.wav";
  auto before = opts.before_run;
  // The output path is set before the caller's hook runs; the temporary folder stays alive until
  // the WAV has been read back.
  opts.before_run = [path, before](Engine& e) {
    e.options.audio_out = path;
    if (before) before(e);
  };
  r.result = run_script(script, opts);
  r.heard = read_heard(path);
  return r;
}

}  // namespace kv::test
