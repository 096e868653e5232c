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

// The voice of a text wait: played as a sound effect on channel 10.
void sound_play_wait_voice(Engine& e, std::string_view file);
// Whether the current line's voice still plays (automatic mode waits for it): in mp3-voice mode the
// music stream, else the single wave player or a one-shot sound on the voice channel 0.
bool sound_voice_playing(Engine& e);
// Before `winexec` starts a program: the CD track and the single wave player stop.
void sound_stop_for_winexec(Engine& e);
// A command token that names no command: plays it when it is a voice token (`v…`, `dv…`, `mv…`).
bool sound_voice_token(Engine& e, std::string_view token);

// Volumes as scripts and the volume dialog give them, 0 to 100.
struct SoundVolumes {
  int32_t music = 100, effect = 100, voice = 100;
};
SoundVolumes sound_volumes(const Engine& e);
void sound_set_volumes(Engine& e, const SoundVolumes& volumes);
// `delbgmvol` was given: the volume dialog shows its music slider disabled.
bool sound_bgm_slider_disabled(const Engine& e);
// Ducking mode (`bgmdownmode`), kept in the environment file.
int32_t sound_ducking_mode(const Engine& e);
void sound_set_ducking_mode(Engine& e, int32_t mode);

// CD audio: the menu's CD on/off items and the CD drive dialog's choice (empty: the default drive).
void sound_set_cd_enabled(Engine& e, bool on);
void sound_set_cd_drive(Engine& e, std::string_view drive);
const std::string& sound_cd_drive(const Engine& e);

// The movie voice: a movie's sound as interleaved signed 16-bit stereo frames at `rate` Hz, appended
// to what it plays at the music volume (null `frames`: silence); stopping drops what is queued.
void sound_movie_voice_push(Engine& e, const int16_t* frames, size_t count, int32_t rate);
void sound_movie_voice_silence(Engine& e, size_t count, int32_t rate);
void sound_movie_voice_stop(Engine& e);
// Milliseconds of movie sound queued and not yet played.
int32_t sound_movie_voice_queued_ms(Engine& e);
// Milliseconds of movie sound played since the voice started: the clock a movie's pictures follow.
int64_t sound_movie_voice_played_ms(Engine& e);
// A paused voice keeps its place and is silent.
void sound_movie_voice_pause(Engine& e, bool paused);

// The speech voice: PCM made by the caller (a speech synthesiser), 16-bit mono or stereo frames at
// `rate` Hz, appended to what it plays at the voice volume; it plays on a voice of its own beside
// the wave channels and the music. Stopping drops what is queued.
void sound_speech_push(Engine& e, const int16_t* frames, size_t count, int32_t rate, int channels);
void sound_speech_stop(Engine& e);
int32_t sound_speech_queued_ms(Engine& e);

// The sound fields of a saved game.
struct SoundSaveFields {
  std::string midi_file;    // as given
  std::string wave_file;    // MCI wave player, as given
  int32_t cd_track = -1;    // -1: none
  int32_t midi_loop = 0, wave_loop = 0, cd_loop = 0, stream_loop = 0;
  int32_t music_save = 0;   // music-save flag
  std::string stream_file;  // empty when the music-save flag is 0 or mp3-voice mode is on
  std::string intro_file, loop_file;  // two-part music
  bool operator==(const SoundSaveFields&) const = default;
};
SoundSaveFields sound_save_fields(const Engine& e);
// Before a load: every sound stopped with fade times suppressed.
void sound_stop_for_load(Engine& e);
// After a load: the music, CD track and MCI wave restarted from the saved fields.
void sound_restart_after_load(Engine& e, const SoundSaveFields& fields);

// The sound subsystem's lifecycle steps. The mixer exists from the engine's creation on, so every
// sound call and the audio device find it; the audio output opens once per process
// (with `--audio-out` also the file receiving the mix); each game start stops every sound and forgets
// the music names; the 30 ms timer frees the channels of one-shot sounds that ended; at exit every
// sound stops and the audio output closes.
void sound_create_mixer(Engine& e);
void sound_open_audio(Engine& e);
void sound_game_start(Engine& e);
void sound_timer(Engine& e);
void sound_exit(Engine& e);

// A left-button release stops the wave player's voice when the voice token that started it asked so.
void sound_click_release(Engine& e, bool right);

}  // namespace kv
