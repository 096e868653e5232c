// CD audio: track n of the game's CD plays the file cd/trackNN.ogg (or .flac, .mp3, .wav) of the game
// folder on the CD voice, whose gain is the CD volume control.
#include <algorithm>
#include <cstdio>

#include "engine/engine.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_open.h"

namespace kv {

namespace {

constexpr int kMaxTracks = 99;

std::string track_file(Engine& e, int32_t n) {
  static const char* const kExtensions[] = {"ogg", "flac", "mp3", "wav"};
  for (const char* ext : kExtensions) {
    char name[32];
    std::snprintf(name, sizeof name, "cd\\track%02d.%s", int(n), ext);
    if (sound_exists(e, name)) return name;
  }
  return "";
}

// The disc's track count: the highest track with a file.
int32_t track_count(Engine& e) {
  for (int32_t n = kMaxTracks; n >= 1; --n)
    if (!track_file(e, n).empty()) return n;
  return 0;
}

float cd_gain(int32_t v) { return float(std::clamp<int32_t>(v, 0, sound::kCdVolumeMax)) / float(sound::kCdVolumeMax); }

void play_current_track(Engine& e) {
  SoundState& s = e.sound;
  if (!e.app.menu.cd_on || s.cd_track <= 0) return;
  int32_t count = track_count(e);
  if (count == 0) return;  // no disc: the track is silent
  std::string name = track_file(e, std::min(s.cd_track, count));
  if (name.empty()) return;
  OpenedSound f = open_sound(e, name);
  if (!f.file) return;
  sound::Mixer& m = sound_mixer(e);
  m.stream_start(sound::Stream::Cd, sound::make_stream_source(std::move(f.file), m.rate()), s.cd_loop,
                 cd_gain(s.cd_volume));
}

void cd_fade_out(Engine& e) {
  SoundState& s = e.sound;
  sound::Mixer& m = sound_mixer(e);
  s.cd_track = -1;
  if (!e.app.menu.cd_on) {
    m.stream_stop(sound::Stream::Cd);
    return;
  }
  // The fade blocks the script without pumping messages, then waits a second with the track stopped
  // before the volume control is put back.
  int32_t v = s.cd_volume;
  int32_t step = s.cd_fade_ms / 100;
  for (int i = 99; i >= 1; --i) {
    uint32_t t0 = e.platform.now_ms();
    cd_set_volume(e, int32_t(int64_t(v) * i / 100));
    int64_t rest = int64_t(step) - int64_t(e.platform.now_ms() - t0);
    e.platform.sleep_ms(uint32_t(std::max<int64_t>(rest, 1)));
  }
  m.stream_stop(sound::Stream::Cd);
  e.platform.sleep_ms(1000);
  cd_set_volume(e, v);
}

}  // namespace

void cd_set_volume(Engine& e, int32_t v) {
  if (v < 0) v = 0;
  e.sound.cd_volume = v;
  sound_mixer(e).stream_set_gain(sound::Stream::Cd, cd_gain(v));
}

void cd_start_track(Engine& e, int32_t n, bool loop) {
  SoundState& s = e.sound;
  if (n == 0) {
    cd_stop(e, true);
    return;
  }
  if (n == s.cd_track && sound_mixer(e).stream_playing(sound::Stream::Cd)) return;
  cd_stop(e, true);
  s.cd_track = n;
  s.cd_loop = loop;
  play_current_track(e);
}

void cd_stop(Engine& e, bool allow_fade) {
  SoundState& s = e.sound;
  if (s.cd_track == -1) return;
  // A track that is not sounding (no file for it, or it ended) has nothing to fade.
  bool playing = sound_mixer(e).stream_playing(sound::Stream::Cd);
  if (allow_fade && playing && s.cd_fade_ms > 0 && !e.app.cd_fade_off) {
    cd_fade_out(e);
  } else {
    sound_mixer(e).stream_stop(sound::Stream::Cd);
    s.cd_track = -1;
  }
}

void sound_set_cd_enabled(Engine& e, bool on) {
  e.app.menu.cd_on = on;
  if (!on) {
    sound_mixer(e).stream_stop(sound::Stream::Cd);
  } else if (e.sound.cd_track > 0 && !sound_mixer(e).stream_playing(sound::Stream::Cd)) {
    play_current_track(e);
  }
}

void sound_set_cd_drive(Engine& e, std::string_view drive) {
  e.sound.cd_drive = std::string(drive);
  // The track restarts on the new drive.
  sound_mixer(e).stream_stop(sound::Stream::Cd);
  play_current_track(e);
}

const std::string& sound_cd_drive(const Engine& e) { return e.sound.cd_drive; }

}  // namespace kv
