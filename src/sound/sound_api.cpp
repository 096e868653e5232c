// The sound calls of other subsystems: volumes, the movie voice, and the sound fields of save files.
#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "sound/sound.h"
#include "sound/sound_file.h"
#include "sound/sound_internal.h"

namespace kv {

// The mixer stores attenuations (0 loud, 100 silent), and volumes are 100 minus them. Before the
// mixer exists every volume reads 100. Music reads the nominal attenuation, which fades and
// mp3-voice mode do not change.
SoundVolumes sound_volumes(const Engine& e) {
  SoundVolumes v;
  if (!e.sound.mixer) return v;
  auto a = e.sound.mixer->volumes();
  v.voice = 100 - a.voice;
  v.effect = 100 - a.effect;
  v.music = 100 - a.nominal_music;
  return v;
}

// Volumes are clamped before becoming attenuations. Example: 130 gives 0 and -5 gives 100
// (silent).
void sound_set_volumes(Engine& e, const SoundVolumes& v) {
  sound::Mixer& m = sound_mixer(e);
  m.set_voice_attenuation(100 - std::clamp(v.voice, 0, 100));
  m.set_effect_attenuation(100 - std::clamp(v.effect, 0, 100));
  int32_t music = 100 - std::clamp(v.music, 0, 100);
  m.apply_music_volume(music);
  m.set_nominal_music_attenuation(music);
  // Apply voice and effect volumes to the channels that play now.
  auto a = m.volumes();
  // Channel 0 takes the voice attenuation and the rest the effect one. The loop stops before
  // kIntroChannel, so the two-part music channels keep their own settings.
  for (int ch = 0; ch < sound::kIntroChannel; ++ch) m.channel_set_attenuation(ch, ch == 0 ? a.voice : a.effect);
}

bool sound_bgm_slider_disabled(const Engine& e) { return e.sound.bgm_slider_disabled; }

int32_t sound_ducking_mode(const Engine& e) { return e.sound.ducking_mode; }

void sound_set_ducking_mode(Engine& e, int32_t mode) {
  e.sound.ducking_mode = mode;
  // Any nonzero mode turns ducking on.
  sound_mixer(e).set_ducking(mode != 0);
}

namespace {

// Converts a caller's 16-bit frames (mono or stereo) to the mixer's stereo floats at its rate and
// appends them to a fed voice; null `frames` appends silence.
void fed_voice_push(Engine& e, sound::Stream voice, std::shared_ptr<sound::Resampler>& rs, const int16_t* frames,
                    size_t count, int32_t rate, int channels, float gain) {
  // Ignores empty pushes, rates outside 1000 to 384000 Hz, and channel counts other than 1 or 2.
  if (count == 0 || rate < 1000 || rate > 384000 || (channels != 1 && channels != 2)) return;
  sound::Mixer& m = sound_mixer(e);
  std::vector<float> in(count * 2, 0.0f);
  if (frames) {
    for (size_t i = 0; i < count; ++i) {
      // Samples are scaled by 1/32768 into about -1 to 1. For mono, channels - 1 is 0, so the one
      // sample fills both sides.
      in[i * 2] = float(frames[i * size_t(channels)]) * (1.0f / 32768.0f);
      in[i * 2 + 1] = float(frames[i * size_t(channels) + size_t(channels - 1)]) * (1.0f / 32768.0f);
    }
  }
  // At the mixer's own rate the frames go in directly and the resampler is untouched.
  if (rate == m.rate()) {
    m.fed_push(voice, in.data(), count, gain);
    return;
  }
  // The resampler persists across pushes so its state carries from block to block. It is rebuilt
  // when the input rate changes.
  if (!rs || rs->from() != rate) rs = std::make_shared<sound::Resampler>(rate, m.rate());
  // The buffer holds the whole input at the rate ratio plus 64 frames of slack. The loop still
  // handles a buffer that fills before the input is used up.
  std::vector<float> out((size_t(double(count) * rs->ratio()) + 64) * 2);
  size_t done_in = 0;
  while (done_in < count) {
    size_t used = 0;
    size_t got = rs->process(in.data() + done_in * 2, count - done_in, false, out.data(), out.size() / 2, &used);
    if (got) m.fed_push(voice, out.data(), got, gain);
    // Stops when the resampler neither consumes nor produces, so the loop cannot spin. Any input
    // left over is dropped.
    if (used == 0 && got == 0) break;
    done_in += used;
  }
}

// Computed in 64 bits. Example: 96000 frames at 48000 Hz is 2000 ms.
int64_t frames_to_ms(sound::Mixer& m, uint64_t frames) { return int64_t(frames * 1000 / uint64_t(m.rate())); }

// Stops a caller-fed voice: what it holds is dropped and its resampler starts afresh.
void fed_voice_stop(Engine& e, sound::Stream voice, std::shared_ptr<sound::Resampler>& rs) {
  sound_mixer(e).fed_stop(voice);
  rs.reset();
}

int32_t fed_voice_queued_ms(Engine& e, sound::Stream voice) {
  sound::Mixer& m = sound_mixer(e);
  return int32_t(frames_to_ms(m, m.fed_queued(voice)));
}

}  // namespace

void sound_movie_voice_push(Engine& e, const int16_t* frames, size_t count, int32_t rate) {
  // The gain comes from the music attenuation when each block is pushed. Movie frames are always
  // stereo.
  float gain = sound::attenuation_gain(sound_mixer(e).volumes().music);
  fed_voice_push(e, sound::Stream::Movie, e.sound.movie_resampler, frames, count, rate, 2, gain);
}

void sound_movie_voice_silence(Engine& e, size_t count, int32_t rate) {
  sound_movie_voice_push(e, nullptr, count, rate);
}

void sound_movie_voice_stop(Engine& e) { fed_voice_stop(e, sound::Stream::Movie, e.sound.movie_resampler); }

int32_t sound_movie_voice_queued_ms(Engine& e) { return fed_voice_queued_ms(e, sound::Stream::Movie); }

int64_t sound_movie_voice_played_ms(Engine& e) {
  sound::Mixer& m = sound_mixer(e);
  return frames_to_ms(m, m.fed_played(sound::Stream::Movie));
}

void sound_movie_voice_pause(Engine& e, bool paused) { sound_mixer(e).fed_pause(sound::Stream::Movie, paused); }

void sound_speech_push(Engine& e, const int16_t* frames, size_t count, int32_t rate, int channels) {
  // Speech follows the voice attenuation at push time and may be mono or stereo.
  float gain = sound::attenuation_gain(sound_mixer(e).volumes().voice);
  fed_voice_push(e, sound::Stream::Speech, e.sound.speech_resampler, frames, count, rate, channels, gain);
}

void sound_speech_stop(Engine& e) { fed_voice_stop(e, sound::Stream::Speech, e.sound.speech_resampler); }

int32_t sound_speech_queued_ms(Engine& e) { return fed_voice_queued_ms(e, sound::Stream::Speech); }

SoundSaveFields sound_save_fields(const Engine& e) {
  const SoundState& s = e.sound;
  SoundSaveFields f;
  f.midi_file = s.midi_name;
  f.wave_file = s.wave_name;
  f.cd_track = s.cd_track;
  f.midi_loop = s.midi_loop;
  f.wave_loop = s.wave_loop;
  f.cd_loop = s.cd_loop;
  f.stream_loop = s.stream_loop;
  f.music_save = s.music_save;
  bool mp3_voice = s.mixer && s.mixer->mp3_voice_mode();
  // The stream name is saved only when music_save is set and the stream is no mp3-voice line, so a
  // loaded game does not replay a voice.
  if (s.music_save && !mp3_voice) f.stream_file = s.stream_name;
  f.intro_file = s.intro_name;
  f.loop_file = s.loop_name;
  return f;
}

void sound_stop_for_load(Engine& e) {
  // Called without effects and fades, stop_all_sound lets the wave player play out, so it is
  // stopped outright here.
  stop_all_sound(e, false, false);
  two_part_stop(e, false);
  wave_player_stop(e);
  // Looping effects belong to the scene that is left; one-shot sounds play out.
  release_looping_channels(e);
}

void sound_restart_after_load(Engine& e, const SoundSaveFields& f) {
  SoundState& s = e.sound;
  // Restores music_save first, then restarts MIDI, the wave, the CD track (cd_track -1 means
  // none), the stream and two-part music. Each play call stops its own earlier sound.
  s.music_save = f.music_save != 0;
  if (!f.midi_file.empty()) midi_play(e, f.midi_file, f.midi_loop != 0);
  if (!f.wave_file.empty()) wave_player_play(e, f.wave_file, f.wave_loop != 0);
  if (f.cd_track > 0) cd_start_track(e, f.cd_track, f.cd_loop != 0);
  if (!f.stream_file.empty()) music_play(e, f.stream_file, f.stream_loop != 0);
  if (!f.intro_file.empty()) two_part_play(e, f.intro_file, f.loop_file);
}

}  // namespace kv
