// The mixer: owns every voice the engine plays and mixes them for the audio device.
//
// Voices: the 52 wave channels (0 the voice channel, 1-49 effects, 50/51 the intro and loop parts of
// two-part music), each holding one whole decoded sound; and the streams (music, MIDI, the single wave
// player, the CD track, the movie sound), produced block by block while they play. The volume state
// (voice, effect and music attenuation, ducking) lives here too, because the sound monitor - the
// ducking step and the switch from the intro to the loop part - runs in step with the mixed audio.
//
// Every public operation takes the mixer's lock: the device's thread mixes while the script thread
// starts and stops sounds.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kv::sound {

constexpr int kWaveChannels = 52;
constexpr int kVoiceChannel = 0;
constexpr int kSystemSoundChannel = 10;
constexpr int kIntroChannel = 50;
constexpr int kLoopChannel = 51;
constexpr int kDefaultRate = 44100;
// The CD volume control's range (a system mixer's volume control).
constexpr int32_t kCdVolumeMax = 65535;

// A whole sound decoded into memory: interleaved stereo 16-bit frames at the mixer's rate.
struct PcmSound {
  std::vector<int16_t> samples;
  size_t frames() const { return samples.size() / 2; }
};

// A sound produced while it plays: interleaved stereo float frames (full scale 1.0) at the mixer's rate.
class Source {
 public:
  virtual ~Source() = default;
  // Writes up to `count` frames; fewer means the sound has ended.
  virtual size_t read(float* out, size_t count) = 0;
  // Starts again from the beginning (for looping); false when it cannot.
  virtual bool restart() = 0;
};

// Speech: the player's self-voicing, a voice of its own fed with synthesised PCM.
enum class Stream { Music, Midi, WavePlayer, Cd, Movie, Speech, Count };

// Gain of an attenuation 0 (full) to 100 (silence): a quarter decibel per point, as the wave channels'
// hundredths-of-a-decibel volume -25 x attenuation.
float attenuation_gain(int32_t attenuation);

// Adds `count` stereo frames of `src` times `gain` into `acc`: the mixer's inner loop.
void mix_pcm(float* __restrict acc, const int16_t* __restrict src, size_t samples, float gain);
void mix_float(float* __restrict acc, const float* __restrict src, size_t samples, float gain);
// Converts the accumulator to 16-bit samples with clipping.
void store_pcm(int16_t* __restrict out, const float* __restrict acc, size_t samples);

class Mixer {
 public:
  explicit Mixer(int rate = kDefaultRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int rate() const;
  // The device's rate; sounds decoded afterwards are made for it.
  void set_rate(int rate);
  // Mixes `count` frames into `out` (interleaved stereo 16-bit).
  void render(int16_t* out, size_t count);
  // Frames mixed so far.
  uint64_t frames_mixed() const;

  // Wave channels. Channels outside 0-51 are ignored.
  void channel_load(int ch, std::shared_ptr<const PcmSound> sound);
  // Starts what is loaded from its beginning; `attenuation` < 0 keeps the channel's own.
  void channel_play(int ch, bool loop, int32_t attenuation);
  void channel_release(int ch);
  bool channel_loaded(int ch) const;
  bool channel_looping(int ch) const;
  // True while a one-shot sound plays on the channel; a sound that reached its end is released.
  bool channel_one_shot_playing(int ch);
  void channel_set_attenuation(int ch, int32_t attenuation);
  int32_t channel_attenuation(int ch) const;

  // Streams. Starting one replaces what it played.
  void stream_start(Stream s, std::unique_ptr<Source> source, bool loop, float gain);
  void stream_stop(Stream s);
  bool stream_playing(Stream s) const;
  void stream_set_gain(Stream s, float gain);
  void stream_set_loop(Stream s, bool loop);

  // Volumes (attenuations 0-100).
  struct Volumes {
    int32_t voice = 0, effect = 0, music = 0, nominal_music = 0;
  };
  Volumes volumes() const;
  void set_voice_attenuation(int32_t a);
  void set_effect_attenuation(int32_t a);
  void set_nominal_music_attenuation(int32_t a);
  // Apply music volume: the current music attenuation (unless in mp3-voice mode), channels 50 and 51,
  // the music stream and the movie sound.
  void apply_music_volume(int32_t a);
  void set_mp3_voice_mode();
  bool mp3_voice_mode() const;
  void set_ducking(bool on);
  bool ducking() const;
  // While a music fade runs, ducking leaves the music alone.
  void set_fading(bool on);

  // Two-part music: channel 50 plays once, then channel 51 loops. 0 none, 1 intro, 2 loop.
  void two_part_start();
  int two_part_state() const;
  void two_part_clear();

  // The movie sound: frames already at the mixer's rate, queued.
  void movie_push(const float* frames, size_t count);
  void movie_stop();
  size_t movie_queued() const;

 private:
  struct Channel {
    std::shared_ptr<const PcmSound> sound;
    size_t pos = 0;
    bool playing = false, loop = false, ended = false;
    int32_t attenuation = 0;
  };
  struct StreamVoice {
    std::unique_ptr<Source> source;
    bool loop = false;
    float gain = 1.0f;
  };
  void monitor_step();
  void duck_step();
  void mix_block(float* acc, size_t n);
  size_t mix_channel(Channel& c, float* acc, size_t n);
  void release(int ch);
  bool any_voice() const;

  mutable std::mutex lock_;
  int rate_;
  uint64_t frames_mixed_ = 0;
  std::array<Channel, kWaveChannels> channels_;
  std::array<StreamVoice, size_t(Stream::Count)> streams_;
  std::vector<float> movie_queue_;
  size_t movie_read_ = 0;
  bool movie_active_ = false;
  Volumes vol_;
  bool mp3_voice_ = false, ducking_ = false, fading_ = false;
  uint64_t last_duck_frame_ = 0;
  int two_part_ = 0;
  std::vector<float> acc_, scratch_;
};

}  // namespace kv::sound
