// The mixer: owns every voice the engine plays and mixes them for the audio device.
//
// Voices: the 52 wave channels (0 the voice channel, 1-49 effects, 50/51 the intro and loop parts of
// two-part music), each holding one whole decoded sound; and the streams (music, MIDI, the single wave
// player, the CD track), whose sources are read ahead into rings by a feeder, and the voices fed by a
// caller (the movie sound, a speech voice). The volume state (voice, effect and music attenuation,
// ducking) lives here too, because the sound monitor - the ducking step and the switch from the intro
// to the loop part - runs in step with the mixed audio.
//
// The audio device's thread only mixes: it reads rings and whole sounds that are ready, frees
// nothing and never reads a file. The feeder thread reads and decodes the sources; when the mixer
// renders on the engine's own thread (no device: headless runs, the virtual device) the sources are
// read right before they are mixed instead, so what is heard depends only on the virtual clock.
// The lock is held by the renderer for one 5 ms block at a time, by the engine only for a few
// assignments: neither waits long for the other.
//
// Every stop, volume change and replacement is ramped over a few milliseconds, so no cut clicks.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/source.h"

namespace kv::sound {

struct Feed;
class Feeder;

constexpr int kWaveChannels = 52;
constexpr int kVoiceChannel = 0;
constexpr int kSystemSoundChannel = 10;
constexpr int kIntroChannel = 50;
constexpr int kLoopChannel = 51;
constexpr int kDefaultRate = 44100;
// The CD volume control's range (a system mixer's volume control).
constexpr int32_t kCdVolumeMax = 65535;
// Length of the ramp that smooths every stop, volume change and replacement.
constexpr int kRampMs = 4;

// Movie and Speech are fed by a caller (fed_push); the others play a Source.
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
  // From now on the streams' sources are read ahead on a feeder thread (a real device renders on
  // its own thread); before, they are read by render() itself.
  void start_feeder();
  // Mixes `count` frames into `out` (interleaved stereo 16-bit).
  void render(int16_t* out, size_t count);
  // Frames mixed so far.
  uint64_t frames_mixed() const { return frames_mixed_.load(std::memory_order_acquire); }
  // Blocks in which a stream's ring had not been filled in time (a feeder too slow for the device).
  uint64_t late_blocks() const { return late_blocks_.load(std::memory_order_relaxed); }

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

  // Voices fed by a caller (Movie, Speech): frames already at the mixer's rate, appended to what
  // plays; returns how many fitted (a few seconds fit). The first push after a stop starts the voice
  // at `gain`. Only the engine thread pushes.
  size_t fed_push(Stream s, const float* frames, size_t count, float gain);
  // Silence appended in the same way (a sound track that starts after its movie).
  size_t fed_push_silence(Stream s, size_t count, float gain);
  void fed_stop(Stream s);
  // Frames pushed and not yet played; frames played since the voice started.
  size_t fed_queued(Stream s) const;
  uint64_t fed_played(Stream s) const;
  // A paused voice keeps its place and is silent.
  void fed_pause(Stream s, bool paused);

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

  // The movie sound: a fed voice at the music volume.
  void movie_push(const float* frames, size_t count);
  void movie_stop();
  size_t movie_queued() const;

  // Frees sounds and feeds whose fade-out has ended (the engine's timer calls it): the renderer
  // leaves them for the engine thread to free.
  void collect();

 private:
  // A gain that glides to its target over the ramp time instead of jumping.
  struct Ramp {
    float gain = 1.0f, target = 1.0f, step = 0.0f;
    void set(float t, float ramp_frames);
    void jump(float t) { gain = target = t, step = 0.0f; }
  };
  struct Channel {
    std::shared_ptr<const PcmSound> sound;
    size_t pos = 0;
    bool playing = false, loop = false, ended = false;
    int32_t attenuation = 0;
    Ramp ramp;
    // The sound cut off by a stop or a replacement, fading out; freed by the engine thread.
    std::shared_ptr<const PcmSound> tail;
    size_t tail_pos = 0;
    bool tail_loop = false, tail_on = false;
    Ramp tail_ramp;
  };
  struct StreamVoice {
    std::shared_ptr<Feed> feed;
    bool on = false, paused = false, begun = false;
    float gain = 1.0f;  // the gain asked for; `ramp` follows it
    Ramp ramp;
    std::shared_ptr<Feed> tail;
    bool tail_on = false;
    Ramp tail_ramp;
  };
  void monitor_step();
  void duck_step();
  void mix_block(float* acc, size_t n);
  size_t mix_channel(Channel& c, float* acc, size_t n);
  void mix_channel_tail(Channel& c, float* acc, size_t n);
  void mix_stream(StreamVoice& v, float* acc, size_t n);
  void mix_stream_tail(StreamVoice& v, float* acc, size_t n);
  // Moves what plays to the fading tail; returns the old tail, to be freed outside the lock.
  std::shared_ptr<const PcmSound> cut_channel(Channel& c);
  std::shared_ptr<Feed> cut_stream(StreamVoice& v);
  void start_loop_part();
  bool any_voice() const;
  float ramp_frames() const { return float(rate_) * kRampMs / 1000.0f; }
  std::shared_ptr<Feed> fed_feed(Stream s, float gain);

  mutable std::mutex lock_;
  int rate_;
  std::atomic<uint64_t> frames_mixed_{0};
  std::atomic<uint64_t> late_blocks_{0};
  std::unique_ptr<Feeder> feeder_;
  std::array<Channel, kWaveChannels> channels_;
  std::array<StreamVoice, size_t(Stream::Count)> streams_;
  // The fed voices' feeds as their pusher holds them (engine thread only).
  std::array<std::shared_ptr<Feed>, size_t(Stream::Count)> fed_;
  Volumes vol_;
  bool mp3_voice_ = false, ducking_ = false, fading_ = false;
  uint64_t last_duck_frame_ = 0;
  int two_part_ = 0;
  std::vector<float> acc_, scratch_, fill_scratch_;
};

}  // namespace kv::sound
