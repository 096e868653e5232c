#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::sound {

namespace {
// The sound monitor runs once per block of this many milliseconds of mixed audio.
constexpr int kMonitorMs = 5;
// A ducking step is due when more than this many milliseconds passed since the last change.
constexpr int kDuckStepMs = 8;
}  // namespace

float attenuation_gain(int32_t a) {
  if (a >= 100) return 0.0f;
  if (a <= 0) return 1.0f;
  return std::pow(10.0f, -float(a) / 80.0f);
}

// Plain loops over restrict pointers: the compiler vectorises them (gcc needs the vectoriser on for
// these few loops also in builds that leave it off).
#if defined(__GNUC__) && !defined(__clang__)
#define KV_VECTORISE __attribute__((optimize("tree-vectorize")))
#else
#define KV_VECTORISE
#endif

KV_VECTORISE
void mix_pcm(float* __restrict acc, const int16_t* __restrict src, size_t samples, float gain) {
  const float g = gain * (1.0f / 32768.0f);
  for (size_t i = 0; i < samples; ++i) acc[i] += float(src[i]) * g;
}

KV_VECTORISE
void mix_float(float* __restrict acc, const float* __restrict src, size_t samples, float gain) {
  for (size_t i = 0; i < samples; ++i) acc[i] += src[i] * gain;
}

KV_VECTORISE
void store_pcm(int16_t* __restrict out, const float* __restrict acc, size_t samples) {
  for (size_t i = 0; i < samples; ++i) {
    float v = acc[i] * 32768.0f;
    v = v > 32767.0f ? 32767.0f : v;
    v = v < -32768.0f ? -32768.0f : v;
    out[i] = int16_t(v);
  }
}

Mixer::Mixer(int rate) : rate_(rate > 0 ? rate : kDefaultRate) {}

Mixer::~Mixer() = default;

int Mixer::rate() const {
  std::lock_guard g(lock_);
  return rate_;
}

void Mixer::set_rate(int rate) {
  std::lock_guard g(lock_);
  if (rate > 0) rate_ = rate;
}

uint64_t Mixer::frames_mixed() const {
  std::lock_guard g(lock_);
  return frames_mixed_;
}

bool Mixer::any_voice() const {
  for (const Channel& c : channels_)
    if (c.playing && c.sound) return true;
  for (const StreamVoice& s : streams_)
    if (s.source) return true;
  return movie_active_ || two_part_ == 1;
}

void Mixer::render(int16_t* out, size_t count) {
  std::lock_guard g(lock_);
  const size_t block = size_t(rate_) * kMonitorMs / 1000;
  while (count > 0) {
    // Blocks end on the monitor's period, so its steps fall at fixed points of the mixed audio.
    size_t into = size_t(frames_mixed_ % block);
    size_t n = std::min(count, block - into);
    if (into == 0) monitor_step();
    if (!any_voice()) {
      std::memset(out, 0, n * 2 * sizeof(int16_t));
    } else {
      acc_.assign(n * 2, 0.0f);
      mix_block(acc_.data(), n);
      store_pcm(out, acc_.data(), n * 2);
    }
    out += n * 2;
    count -= n;
    frames_mixed_ += n;
  }
}

size_t Mixer::mix_channel(Channel& c, float* acc, size_t n) {
  if (!c.playing || c.ended || !c.sound) return 0;
  const size_t total = c.sound->frames();
  const float gain = attenuation_gain(c.attenuation);
  size_t done = 0;
  while (done < n) {
    if (c.pos >= total) {
      if (c.loop && total > 0) {
        c.pos = 0;
      } else {
        c.ended = true;
        break;
      }
    }
    size_t take = std::min(n - done, total - c.pos);
    if (gain > 0.0f) mix_pcm(acc + done * 2, c.sound->samples.data() + c.pos * 2, take * 2, gain);
    c.pos += take;
    done += take;
  }
  // A one-shot sound that played its last frame ends now, as the buffer's stop notification would.
  if (!c.loop && c.pos >= total) c.ended = true;
  return done;
}

void Mixer::mix_block(float* acc, size_t n) {
  for (int ch = 0; ch < kWaveChannels; ++ch) {
    Channel& c = channels_[size_t(ch)];
    size_t played = mix_channel(c, acc, n);
    if (ch == kIntroChannel && two_part_ == 1 && c.ended) {
      // The loop part follows the intro without a gap.
      release(kIntroChannel);
      Channel& l = channels_[kLoopChannel];
      l.pos = 0;
      l.loop = l.playing = true;
      l.ended = false;
      two_part_ = 2;
      if (played < n && l.sound) mix_channel(l, acc + played * 2, n - played);
      ++ch;  // the loop channel has had its share of this block
    }
  }
  scratch_.resize(n * 2);
  for (size_t i = 0; i < streams_.size(); ++i) {
    StreamVoice& s = streams_[i];
    if (!s.source) continue;
    size_t done = 0;
    bool ended = false, restarted = false;
    while (done < n) {
      size_t got = s.source->read(scratch_.data() + done * 2, n - done);
      done += got;
      if (done == n) break;
      if (got > 0) restarted = false;
      // A looping sound starts again; one that yields nothing right after a restart has ended.
      if (!s.loop || restarted || !s.source->restart()) {
        ended = true;
        break;
      }
      restarted = true;
    }
    mix_float(acc, scratch_.data(), done * 2, s.gain);
    if (ended) s.source.reset();
  }
  if (movie_active_) {
    size_t avail = (movie_queue_.size() - movie_read_) / 2;
    size_t take = std::min(avail, n);
    mix_float(acc, movie_queue_.data() + movie_read_, take * 2, streams_[size_t(Stream::Movie)].gain);
    movie_read_ += take * 2;
    if (movie_read_ == movie_queue_.size()) {
      movie_queue_.clear();
      movie_read_ = 0;
    } else if (movie_read_ > (1u << 20)) {
      movie_queue_.erase(movie_queue_.begin(), movie_queue_.begin() + std::ptrdiff_t(movie_read_));
      movie_read_ = 0;
    }
  }
}

void Mixer::monitor_step() {
  if (ducking_ && !movie_active_ && !fading_) duck_step();
  if (two_part_ == 1) {
    Channel& c = channels_[kIntroChannel];
    if (!c.playing || c.ended || !c.sound) {
      release(kIntroChannel);
      Channel& l = channels_[kLoopChannel];
      l.pos = 0;
      l.loop = l.playing = true;
      l.ended = false;
      two_part_ = 2;
    }
  }
}

void Mixer::duck_step() {
  const Channel& v = channels_[kVoiceChannel];
  bool speaking = v.playing && !v.loop && !v.ended && v.sound;
  bool due = frames_mixed_ - last_duck_frame_ > uint64_t(rate_) * kDuckStepMs / 1000;
  int32_t a = vol_.music, n = vol_.nominal_music;
  if (speaking && 100 - a > (100 - n) / 2 && due) {
    a += 2;
    if (100 - a < (100 - n) / 4) a = 100 - (100 - n) / 2;
  } else if (!speaking && a != n && due) {
    a -= 2;
    if (a < n) a = n;
  } else {
    return;
  }
  // Apply music volume, without the lock being taken again.
  if (!mp3_voice_) vol_.music = a;
  channels_[kIntroChannel].attenuation = channels_[kLoopChannel].attenuation = a;
  streams_[size_t(Stream::Music)].gain = streams_[size_t(Stream::Movie)].gain = attenuation_gain(a);
  last_duck_frame_ = frames_mixed_;
}

void Mixer::release(int ch) {
  Channel& c = channels_[size_t(ch)];
  c.playing = c.loop = c.ended = false;
  c.sound.reset();
  c.pos = 0;
}

void Mixer::channel_load(int ch, std::shared_ptr<const PcmSound> sound) {
  if (ch < 0 || ch >= kWaveChannels) return;
  std::lock_guard g(lock_);
  release(ch);
  channels_[size_t(ch)].sound = std::move(sound);
}

void Mixer::channel_play(int ch, bool loop, int32_t attenuation) {
  if (ch < 0 || ch >= kWaveChannels) return;
  std::lock_guard g(lock_);
  Channel& c = channels_[size_t(ch)];
  c.loop = loop;
  c.ended = false;
  c.pos = 0;
  c.playing = c.sound != nullptr;
  if (attenuation >= 0) c.attenuation = attenuation;
}

void Mixer::channel_release(int ch) {
  if (ch < 0 || ch >= kWaveChannels) return;
  std::lock_guard g(lock_);
  release(ch);
}

bool Mixer::channel_loaded(int ch) const {
  if (ch < 0 || ch >= kWaveChannels) return false;
  std::lock_guard g(lock_);
  return channels_[size_t(ch)].sound != nullptr;
}

bool Mixer::channel_looping(int ch) const {
  if (ch < 0 || ch >= kWaveChannels) return false;
  std::lock_guard g(lock_);
  const Channel& c = channels_[size_t(ch)];
  return c.playing && c.loop;
}

bool Mixer::channel_one_shot_playing(int ch) {
  if (ch < 0 || ch >= kWaveChannels) return false;
  std::lock_guard g(lock_);
  Channel& c = channels_[size_t(ch)];
  if (!c.playing || c.loop) return false;
  if (c.ended) {
    release(ch);
    return false;
  }
  return true;
}

void Mixer::channel_set_attenuation(int ch, int32_t a) {
  if (ch < 0 || ch >= kWaveChannels) return;
  std::lock_guard g(lock_);
  channels_[size_t(ch)].attenuation = a;
}

int32_t Mixer::channel_attenuation(int ch) const {
  if (ch < 0 || ch >= kWaveChannels) return 0;
  std::lock_guard g(lock_);
  return channels_[size_t(ch)].attenuation;
}

void Mixer::stream_start(Stream s, std::unique_ptr<Source> source, bool loop, float gain) {
  std::unique_ptr<Source> old;
  std::lock_guard g(lock_);
  StreamVoice& v = streams_[size_t(s)];
  old = std::move(v.source);  // destroyed under the lock: a source may share state with the mixing
  v.source = std::move(source);
  v.loop = loop;
  v.gain = gain;
  old.reset();
}

void Mixer::stream_stop(Stream s) {
  std::lock_guard g(lock_);
  streams_[size_t(s)].source.reset();
}

bool Mixer::stream_playing(Stream s) const {
  std::lock_guard g(lock_);
  if (s == Stream::Movie) return movie_active_;
  return streams_[size_t(s)].source != nullptr;
}

void Mixer::stream_set_gain(Stream s, float gain) {
  std::lock_guard g(lock_);
  streams_[size_t(s)].gain = gain;
}

void Mixer::stream_set_loop(Stream s, bool loop) {
  std::lock_guard g(lock_);
  streams_[size_t(s)].loop = loop;
}

Mixer::Volumes Mixer::volumes() const {
  std::lock_guard g(lock_);
  return vol_;
}

void Mixer::set_voice_attenuation(int32_t a) {
  std::lock_guard g(lock_);
  vol_.voice = a;
}

void Mixer::set_effect_attenuation(int32_t a) {
  std::lock_guard g(lock_);
  vol_.effect = a;
}

void Mixer::set_nominal_music_attenuation(int32_t a) {
  std::lock_guard g(lock_);
  vol_.nominal_music = a;
}

void Mixer::apply_music_volume(int32_t a) {
  std::lock_guard g(lock_);
  if (!mp3_voice_) vol_.music = a;
  channels_[kIntroChannel].attenuation = channels_[kLoopChannel].attenuation = a;
  streams_[size_t(Stream::Music)].gain = streams_[size_t(Stream::Movie)].gain = attenuation_gain(a);
}

void Mixer::set_mp3_voice_mode() {
  std::lock_guard g(lock_);
  mp3_voice_ = true;
}

bool Mixer::mp3_voice_mode() const {
  std::lock_guard g(lock_);
  return mp3_voice_;
}

void Mixer::set_ducking(bool on) {
  std::lock_guard g(lock_);
  ducking_ = on;
}

bool Mixer::ducking() const {
  std::lock_guard g(lock_);
  return ducking_;
}

void Mixer::set_fading(bool on) {
  std::lock_guard g(lock_);
  fading_ = on;
}

void Mixer::two_part_start() {
  std::lock_guard g(lock_);
  Channel& c = channels_[kIntroChannel];
  c.loop = false;
  c.ended = false;
  c.pos = 0;
  c.playing = c.sound != nullptr;
  two_part_ = 1;
}

int Mixer::two_part_state() const {
  std::lock_guard g(lock_);
  return two_part_;
}

void Mixer::two_part_clear() {
  std::lock_guard g(lock_);
  two_part_ = 0;
  release(kIntroChannel);
  release(kLoopChannel);
}

void Mixer::movie_push(const float* frames, size_t count) {
  std::lock_guard g(lock_);
  if (!movie_active_) streams_[size_t(Stream::Movie)].gain = attenuation_gain(vol_.music);
  movie_active_ = true;
  movie_queue_.insert(movie_queue_.end(), frames, frames + count * 2);
}

void Mixer::movie_stop() {
  std::lock_guard g(lock_);
  movie_active_ = false;
  movie_queue_.clear();
  movie_read_ = 0;
}

size_t Mixer::movie_queued() const {
  std::lock_guard g(lock_);
  return (movie_queue_.size() - movie_read_) / 2;
}

}  // namespace kv::sound
