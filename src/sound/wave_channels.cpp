// The 52 wave channels: whole sounds decoded into memory, started once or looping, stopped, and the
// wave-channel calls other subsystems make (system sounds, voices of the waits).
#include "engine/engine.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_open.h"

namespace kv {

sound::Mixer& sound_mixer(Engine& e) {
  if (!e.sound.mixer) e.sound.mixer = std::make_shared<sound::Mixer>();
  return *e.sound.mixer;
}

int32_t kind_attenuation(Engine& e, int32_t ch) {
  auto v = sound_mixer(e).volumes();
  if (ch == sound::kVoiceChannel) return v.voice;
  if (ch > 0 && ch < sound::kIntroChannel) return v.effect;
  return -1;
}

void wave_channel_stop(Engine& e, int32_t ch) { sound_mixer(e).channel_release(ch); }

void wave_channel_start(Engine& e, int32_t ch, std::string_view name, bool loop, bool load_only) {
  // Channels outside the table are ignored: there is no channel to play on.
  if (ch < 0 || ch >= sound::kWaveChannels) return;
  wave_channel_stop(e, ch);
  if (name.empty() || !e.app.menu.sound_on) return;
  if (e.app.input.skip_mode && !e.sound.effects_during_skip) return;
  OpenedSound s = open_sound(e, name, SoundUser::WaveChannel);
  if (s.missing) {
    if (e.script.modes.noloaderror || (e.script.modes.nodv && !load_only)) return;
    sound_load_error(e, name);
  }
  if (!s.file) return;  // not a sound the decoder reads: nothing plays
  auto pcm = sound::decode_whole(*s.file, sound_mixer(e).rate());
  if (!pcm) return;
  sound_mixer(e).channel_load(ch, std::move(pcm));
  if (load_only) return;
  sound_mixer(e).channel_play(ch, loop, kind_attenuation(e, ch));
  auto& recent = e.sound.recent_starts;
  recent.emplace_back(ch, std::string(name));
  if (recent.size() > 64) recent.pop_front();
}

void wave_channel_play_loaded(Engine& e, int32_t ch, bool loop) {
  if (!sound_mixer(e).channel_loaded(ch)) return;
  sound_mixer(e).channel_play(ch, loop, kind_attenuation(e, ch));
}

void sound_play_wave(Engine& e, int32_t channel, std::string_view file, bool loop) {
  wave_channel_start(e, channel, file, loop, false);
}

void sound_stop_wave(Engine& e, int32_t channel) { wave_channel_stop(e, channel); }

bool sound_wave_playing(Engine& e, int32_t channel) { return sound_mixer(e).channel_one_shot_playing(channel); }

void sound_play_system_sound(Engine& e, std::string_view file) {
  wave_channel_start(e, sound::kSystemSoundChannel, file, false, false);
}

void sound_play_wait_voice(Engine& e, std::string_view file) { sound_play_system_sound(e, file); }

bool sound_voice_playing(Engine& e) {
  sound::Mixer& m = sound_mixer(e);
  // In mp3-voice mode the voice is the music stream.
  if (m.mp3_voice_mode()) return m.stream_playing(sound::Stream::Music);
  return m.stream_playing(sound::Stream::WavePlayer) || m.channel_one_shot_playing(sound::kVoiceChannel);
}

void sound_stop_for_winexec(Engine& e) {
  cd_stop(e, false);
  wave_player_stop(e);
}

}  // namespace kv
