// State of the sound subsystem, owned by the engine object. The voices and volumes themselves live in
// the mixer (shared with the audio device's thread); this holds what the script side keeps: the names
// as given (for loops and save files), loop flags, fade times, the CD track and the settings.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv::sound {
class Mixer;
class MidiSynth;
class Resampler;
}  // namespace kv::sound

namespace kv {

struct SoundState {
  std::shared_ptr<sound::Mixer> mixer;
  std::shared_ptr<sound::MidiSynth> midi_synth;  // made at the first MIDI play
  bool midi_synth_tried = false;
  bool audio_open = false;
  std::shared_ptr<sound::Resampler> movie_resampler;   // the movie voice's rate conversion
  std::shared_ptr<sound::Resampler> speech_resampler;  // the speech voice's rate conversion

  // MIDI player.
  std::string midi_name;
  bool midi_loop = false;
  // The single wave player.
  std::string wave_name;
  bool wave_loop = false;
  bool click_stops_voice = false;  // a `v` voice token: a left click stops the wave player
  // Music stream.
  std::string stream_name;
  bool stream_loop = false;
  int32_t fade_out_ms = 0, fade_in_ms = 0;
  bool music_save = false;
  // Two-part music.
  std::string intro_name, loop_name;
  // Sound plug-in entries ("library|extension", lower case).
  std::vector<std::string> press_plugins;
  // CD audio: tracks are files cd/trackNN.* of the game folder.
  int32_t cd_track = -1;
  bool cd_loop = false;
  int32_t cd_fade_ms = 1000;
  int32_t cd_volume = 65535;        // the CD voice's volume control, in its raw units
  int32_t cd_restore_volume = -1;   // written to the control at exit; -1 none
  std::string cd_drive;             // the CD drive dialog's choice (empty: default)
  // The latest sounds started on wave channels (channel, name as given), newest last: what the debug
  // window and tests show of recent sound activity.
  std::deque<std::pair<int32_t, std::string>> recent_starts;
  // Settings.
  bool bgm_slider_disabled = false;  // `delbgmvol`
  bool effects_during_skip = false;  // `mode_wave_demo`
  int32_t ducking_mode = 0;          // `bgmdownmode`
};

}  // namespace kv
