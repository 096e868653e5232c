// The sound subsystem's part in the engine's lifecycle (the steps are ordered in app/lifecycle.cpp):
// the mixer made with the engine, the audio output opened once per process, every sound stopped at
// each game start and at exit, the timer's release of finished channels; and a click stopping a `v`
// voice.
#include <atomic>

#include "engine/engine.h"
#include "sound/audio_out_file.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace kv {

namespace {

// What the audio device pulls from: the mixer and, with `--audio-out`, the file receiving its output.
// The device may call in before the file is made, hence the atomic pointer.
struct AudioOutput {
  std::shared_ptr<sound::Mixer> mixer;
  std::unique_ptr<sound::AudioOutFile> file_owner;
  std::atomic<sound::AudioOutFile*> file{nullptr};
};

}  // namespace

void sound_create_mixer(Engine& e) { sound_mixer(e); }

void sound_open_audio(Engine& e) {
  if (e.sound.audio_open) return;
  auto out = std::make_shared<AudioOutput>();
  out->mixer = e.sound.mixer;
  int rate = e.platform.open_audio(
      [out](int16_t* frames, size_t count) {
        out->mixer->render(frames, count);
        if (auto* f = out->file.load(std::memory_order_acquire)) f->write(frames, count);
      },
      sound::kDefaultRate);
  e.sound.mixer->set_rate(rate);
  // A real device mixes on its own thread: the streams are then read ahead on the feeder. The
  // virtual device mixes on the engine's thread, which reads them itself, in step with its clock.
  if (e.platform.audio_on_device()) e.sound.mixer->start_feeder();
  if (!e.options.audio_out.empty()) {
    out->file_owner = std::make_unique<sound::AudioOutFile>(e.options.audio_out, rate);
    // A run asked to record what it plays must not pass for a good one without the recording.
    if (!out->file_owner->ok()) throw EngineExit{2};
    out->file.store(out->file_owner.get(), std::memory_order_release);
  }
  e.sound.audio_open = true;
}

void sound_game_start(Engine& e) {
  SoundState& s = e.sound;
  stop_all_sound(e, true, false);
  s.music_save = false;
  s.midi_name.clear();
  s.wave_name.clear();
  s.stream_name.clear();
  s.cd_track = -1;
}

void sound_exit(Engine& e) {
  // Everything heard up to the end goes to the output file before the sounds stop.
  e.platform.advance_virtual_audio();
  stop_all_sound(e, true, false);
  for (int ch = 0; ch < sound::kWaveChannels; ++ch) sound_mixer(e).channel_release(ch);
  if (e.sound.cd_restore_volume != -1) cd_set_volume(e, e.sound.cd_restore_volume);
  if (e.sound.audio_open) e.platform.close_audio();
  e.sound.audio_open = false;
}

void sound_timer(Engine& e) {
  // One-shot sounds that have ended free their channels (the music channels are the monitor's).
  for (int ch = 0; ch <= 48; ++ch) sound_mixer(e).channel_one_shot_playing(ch);
  // Sounds that finished fading out are freed here, not on the audio thread.
  sound_mixer(e).collect();
}

void sound_click_release(Engine& e, bool right) {
  if (right || !e.sound.click_stops_voice) return;
  e.sound.click_stops_voice = false;
  wave_player_stop(e);
}

}  // namespace kv
