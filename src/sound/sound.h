// What other subsystems may call in the sound subsystem.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// Starts a file on a wave channel (0 voice, 1-49 effects, 50/51 the two music parts), once or
// looping; an empty name stops the channel. A missing file plays nothing.
void sound_play_wave(Engine& e, int32_t channel, std::string_view file, bool loop = false);
// Stops a wave channel.
void sound_stop_wave(Engine& e, int32_t channel);
// True while a one-shot sound still plays on the channel (channel 0: the voice).
bool sound_wave_playing(Engine& e, int32_t channel);
// The engine's own click, selection, menu and lookback sounds: a sound effect on channel 10.
void sound_play_system_sound(Engine& e, std::string_view file);

// Volumes as scripts and the volume dialog give them, 0 to 100.
struct SoundVolumes {
  int32_t music = 100, effect = 100, voice = 100;
};
SoundVolumes sound_volumes(const Engine& e);
void sound_set_volumes(Engine& e, const SoundVolumes& volumes);
// True after `delbgmvol`: the volume dialog's music slider is disabled.
bool sound_music_slider_disabled(const Engine& e);

// The movie voice: a movie's sound as interleaved signed 16-bit stereo frames at `rate` Hz, queued
// for the mixer, which plays it at the music volume; stopping drops what is queued.
void sound_movie_voice_push(Engine& e, const int16_t* frames, size_t count, int32_t rate);
void sound_movie_voice_stop(Engine& e);

// The sound fields of a saved game.
struct SoundSaveFields {
  std::string midi_file;    // as given
  std::string wave_file;    // MCI wave player, as given
  int32_t cd_track = -1;    // -1: none
  int32_t midi_loop = 0, wave_loop = 0, cd_loop = 0, stream_loop = 0;
  int32_t music_save = 0;   // music-save flag
  std::string stream_file;  // empty when the music-save flag is 0 or mp3-voice mode is on
  std::string intro_file, loop_file;  // two-part music
};
SoundSaveFields sound_save_fields(const Engine& e);
// Before a load: every sound stopped with fade times suppressed.
void sound_stop_for_load(Engine& e);
// After a load: the music, CD track and MCI wave restarted from the saved fields.
void sound_restart_after_load(Engine& e, const SoundSaveFields& fields);

}  // namespace kv
