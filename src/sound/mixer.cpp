#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/stream_feed.h"

namespace kv::sound {

namespace {
// The sound monitor runs once per block of this many milliseconds of mixed audio.
constexpr int kMonitorMs = 5;
// A ducking step is due when more than this many milliseconds passed since the last change.
constexpr int kDuckStepMs = 8;
// A stream's ring holds this much; the feeder keeps half of it ready.
constexpr int kStreamRingMs = 1000;
// A fed voice's ring: what a caller may push ahead (a movie's sound runs a little ahead of it).
constexpr int kFedRingMs = 5000;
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

namespace {

float scale_of(const int16_t*) { return 1.0f / 32768.0f; }
float scale_of(const float*) { return 1.0f; }
void mix_plain(float* acc, const int16_t* src, size_t samples, float gain) { mix_pcm(acc, src, samples, gain); }
void mix_plain(float* acc, const float* src, size_t samples, float gain) { mix_float(acc, src, samples, gain); }

}  // namespace

void Mixer::Ramp::set(float t, float ramp_frames) {
  if (t == target) return;
  target = t;
  step = std::fabs(target - gain) / std::max(ramp_frames, 1.0f);
  if (step == 0.0f) gain = target;
}

namespace {

// Mixes `frames` stereo frames of `src` with a gain that moves by `step` per frame to its target.
template <class Sample, class R>
void mix_ramped(float* acc, const Sample* src, size_t frames, R& r) {
  const float scale = scale_of(src);
  size_t i = 0;
  for (; i < frames && r.gain != r.target; ++i) {
    r.gain = r.gain < r.target ? std::min(r.target, r.gain + r.step) : std::max(r.target, r.gain - r.step);
    float g = r.gain * scale;
    acc[i * 2] += float(src[i * 2]) * g;
    acc[i * 2 + 1] += float(src[i * 2 + 1]) * g;
  }
  if (i < frames && r.gain > 0.0f) mix_plain(acc + i * 2, src + i * 2, (frames - i) * 2, r.gain);
}

// Mixes up to `want` frames waiting in `ring` (its two contiguous parts) and consumes them; the
// frames mixed, fewer when fewer were ready.
template <class Ring, class R>
size_t mix_from_ring(float* acc, Ring& ring, size_t want, R& r) {
  const float *a, *b;
  size_t na, nb;
  ring.peek(want, &a, &na, &b, &nb);
  mix_ramped(acc, a, na, r);
  mix_ramped(acc + na * 2, b, nb, r);
  ring.drop(na + nb);
  return na + nb;
}

// Frames a fade to silence still lasts.
template <class R>
size_t fade_frames_left(const R& r) {
  if (r.gain <= 0.0f) return 0;
  return r.step > 0.0f ? size_t(std::ceil(r.gain / r.step)) : SIZE_MAX;
}

}  // namespace

Mixer::Mixer(int rate) : rate_(rate > 0 ? rate : kDefaultRate) {}

Mixer::~Mixer() {
  // The feeder stops before the feeds it reads go.
  feeder_.reset();
}

int Mixer::rate() const {
  std::lock_guard g(lock_);
  return rate_;
}

void Mixer::set_rate(int rate) {
  std::lock_guard g(lock_);
  if (rate > 0) rate_ = rate;
}

void Mixer::start_feeder() {
  std::lock_guard g(lock_);
  if (feeder_) return;
  feeder_ = std::make_unique<Feeder>(size_t(rate_) * kStreamRingMs / 2000);
  // The renderer's buffers are made here, so the audio thread never allocates.
  size_t block = size_t(rate_) * kMonitorMs / 1000;
  acc_.reserve(block * 2);
  scratch_.reserve(block * 2);
  // Streams started before read on in the feeder.
  for (StreamVoice& v : streams_)
    if (v.feed && v.feed->source) feeder_->add(v.feed);
}

bool Mixer::any_voice() const {
  for (const Channel& c : channels_)
    if ((c.playing && !c.ended && c.sound) || c.tail_on) return true;
  for (const StreamVoice& s : streams_)
    if (s.on || s.tail_on) return true;
  return two_part_ == 1;
}

void Mixer::render(int16_t* out, size_t count) {
  while (count > 0) {
    std::lock_guard g(lock_);
    const size_t block = size_t(rate_) * kMonitorMs / 1000;
    uint64_t mixed = frames_mixed_.load(std::memory_order_relaxed);
    // Blocks end on the monitor's period, so its steps fall at fixed points of the mixed audio.
    size_t into = size_t(mixed % block);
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
    frames_mixed_.store(mixed + n, std::memory_order_release);
  }
}

size_t Mixer::mix_channel(Channel& c, float* acc, size_t n) {
  if (!c.playing || c.ended || !c.sound) return 0;
  const size_t total = c.sound->frames();
  c.ramp.set(attenuation_gain(c.attenuation), ramp_frames());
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
    mix_ramped(acc + done * 2, c.sound->samples.data() + c.pos * 2, take, c.ramp);
    c.pos += take;
    done += take;
  }
  // A one-shot sound that played its last frame ends now, as the buffer's stop notification would.
  if (!c.loop && c.pos >= total) c.ended = true;
  return done;
}

void Mixer::mix_channel_tail(Channel& c, float* acc, size_t n) {
  if (!c.tail_on) return;
  const size_t total = c.tail->frames();
  size_t left = std::min(n, fade_frames_left(c.tail_ramp));
  size_t done = 0;
  while (done < left) {
    if (c.tail_pos >= total) {
      if (!c.tail_loop || total == 0) break;
      c.tail_pos = 0;
    }
    size_t take = std::min(left - done, total - c.tail_pos);
    mix_ramped(acc + done * 2, c.tail->samples.data() + c.tail_pos * 2, take, c.tail_ramp);
    c.tail_pos += take;
    done += take;
  }
  if (done < n || c.tail_ramp.gain <= 0.0f) c.tail_on = false;  // the engine frees it
}

void Mixer::mix_stream(StreamVoice& v, float* acc, size_t n) {
  if (!v.on || v.paused) return;
  Feed& f = *v.feed;
  // Without a feeder the source is read here, a ramp's length ahead so that a cut can fade out.
  if (!feeder_ && f.source) f.fill(n + size_t(ramp_frames()) + 1, fill_scratch_);
  if (!v.begun) {
    // A stream starts once its first frames are ready (the feeder may still be opening it).
    if (f.ring.available() == 0 && !f.ended.load(std::memory_order_acquire)) return;
    v.begun = true;
  }
  v.ramp.set(v.gain, ramp_frames());
  uint64_t end = f.end_position(), pos = f.ring.consumed();
  size_t want = end == UINT64_MAX ? n : size_t(std::min<uint64_t>(n, end - pos));
  const size_t mixed = mix_from_ring(acc, f.ring, want, v.ramp);
  if (end != UINT64_MAX && pos + mixed >= end) {
    v.on = false;  // ended; the engine frees the feed
  } else if (mixed < want && !f.fed && !f.ended.load(std::memory_order_acquire)) {
    late_blocks_.fetch_add(1, std::memory_order_relaxed);
    if (feeder_) feeder_->wake();
  }
}

void Mixer::mix_stream_tail(StreamVoice& v, float* acc, size_t n) {
  if (!v.tail_on) return;
  Feed& f = *v.tail;
  uint64_t end = f.end_position(), pos = f.ring.consumed();
  size_t want = std::min(n, fade_frames_left(v.tail_ramp));
  if (end != UINT64_MAX) want = size_t(std::min<uint64_t>(want, end - pos));
  if (mix_from_ring(acc, f.ring, want, v.tail_ramp) < n || v.tail_ramp.gain <= 0.0f) v.tail_on = false;
}

void Mixer::mix_block(float* acc, size_t n) {
  for (int ch = 0; ch < kWaveChannels; ++ch) {
    Channel& c = channels_[size_t(ch)];
    mix_channel_tail(c, acc, n);
    size_t played = mix_channel(c, acc, n);
    if (ch == kIntroChannel && two_part_ == 1 && c.ended) {
      // The loop part follows the intro without a gap.
      start_loop_part();
      Channel& l = channels_[kLoopChannel];
      mix_channel_tail(l, acc, n);
      if (played < n && l.sound) mix_channel(l, acc + played * 2, n - played);
      ++ch;  // the loop channel has had its share of this block
    }
  }
  for (StreamVoice& v : streams_) {
    mix_stream_tail(v, acc, n);
    mix_stream(v, acc, n);
  }
}

void Mixer::start_loop_part() {
  channels_[kIntroChannel].playing = false;  // its sound is freed by the engine with the music
  Channel& l = channels_[kLoopChannel];
  l.pos = 0;
  l.loop = l.playing = true;
  l.ended = false;
  l.ramp.jump(attenuation_gain(l.attenuation));
  two_part_ = 2;
}

void Mixer::monitor_step() {
  if (ducking_ && !streams_[size_t(Stream::Movie)].on && !fading_) duck_step();
  if (two_part_ == 1) {
    Channel& c = channels_[kIntroChannel];
    if (!c.playing || c.ended || !c.sound) start_loop_part();
  }
}

void Mixer::duck_step() {
  const Channel& v = channels_[kVoiceChannel];
  bool speaking = v.playing && !v.loop && !v.ended && v.sound;
  uint64_t mixed = frames_mixed_.load(std::memory_order_relaxed);
  bool due = mixed - last_duck_frame_ > uint64_t(rate_) * kDuckStepMs / 1000;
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
  last_duck_frame_ = mixed;
}

std::shared_ptr<const PcmSound> Mixer::cut_channel(Channel& c) {
  // Nothing audible to cut: a sound still fading out keeps fading.
  if (!c.playing || c.ended || !c.sound || c.ramp.gain <= 0.0f) return nullptr;
  std::shared_ptr<const PcmSound> old = std::move(c.tail);
  c.tail = c.sound;
  c.tail_pos = c.pos;
  c.tail_loop = c.loop;
  c.tail_ramp = c.ramp;
  c.tail_ramp.target = c.tail_ramp.gain;  // so that set() measures the fade from here
  c.tail_ramp.set(0.0f, ramp_frames());
  c.tail_on = true;
  return old;
}

std::shared_ptr<Feed> Mixer::cut_stream(StreamVoice& v) {
  if (!v.feed) return nullptr;
  v.feed->stopped.store(true, std::memory_order_release);
  std::shared_ptr<Feed> old = std::move(v.tail);
  v.tail_on = false;
  if (v.on && !v.paused && v.ramp.gain > 0.0f) {
    v.tail_ramp = v.ramp;
    v.tail_ramp.target = v.tail_ramp.gain;
    v.tail_ramp.set(0.0f, ramp_frames());
    v.tail_on = true;
  }
  v.tail = std::move(v.feed);
  v.on = v.paused = false;
  return old;
}

namespace {
// Without a feeder, a stopped source is freed at once (the engine's thread is the only reader).
void free_stopped_source(Feed* f, bool feeder) {
  if (f && !feeder) f->source.reset();
}
}  // namespace

void Mixer::channel_load(int ch, std::shared_ptr<const PcmSound> sound) {
  if (ch < 0 || ch >= kWaveChannels) return;
  std::shared_ptr<const PcmSound> old_tail, old;
  std::lock_guard g(lock_);
  Channel& c = channels_[size_t(ch)];
  old_tail = cut_channel(c);
  old = std::move(c.sound);
  c.playing = c.loop = c.ended = false;
  c.pos = 0;
  c.sound = std::move(sound);
}

void Mixer::channel_play(int ch, bool loop, int32_t attenuation) {
  if (ch < 0 || ch >= kWaveChannels) return;
  std::shared_ptr<const PcmSound> old_tail;
  std::lock_guard g(lock_);
  Channel& c = channels_[size_t(ch)];
  old_tail = cut_channel(c);  // a sound playing on the channel fades out under the new start
  c.loop = loop;
  c.ended = false;
  c.pos = 0;
  c.playing = c.sound != nullptr;
  if (attenuation >= 0) c.attenuation = attenuation;
  c.ramp.jump(attenuation_gain(c.attenuation));
}

void Mixer::channel_release(int ch) {
  if (ch < 0 || ch >= kWaveChannels) return;
  std::shared_ptr<const PcmSound> old_tail, old;
  std::lock_guard g(lock_);
  Channel& c = channels_[size_t(ch)];
  old_tail = cut_channel(c);
  old = std::move(c.sound);
  c.playing = c.loop = c.ended = false;
  c.pos = 0;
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
  std::shared_ptr<const PcmSound> old;
  std::lock_guard g(lock_);
  Channel& c = channels_[size_t(ch)];
  if (!c.playing || c.loop) return false;
  if (c.ended) {
    old = std::move(c.sound);
    c.playing = c.ended = false;
    c.pos = 0;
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
  auto feed = std::make_shared<Feed>(std::move(source), loop, size_t(rate()) * kStreamRingMs / 1000);
  std::shared_ptr<Feed> old_tail;
  Feed* stopped = nullptr;
  {
    std::lock_guard g(lock_);
    StreamVoice& v = streams_[size_t(s)];
    old_tail = cut_stream(v);
    stopped = v.tail.get();
    v.feed = feed;
    v.on = true;
    v.begun = false;
    v.gain = gain;
    v.ramp.jump(gain);
    free_stopped_source(stopped, feeder_ != nullptr);
    if (feeder_) feeder_->add(feed);
  }
}

void Mixer::stream_stop(Stream s) {
  std::shared_ptr<Feed> old_tail;
  std::lock_guard g(lock_);
  StreamVoice& v = streams_[size_t(s)];
  old_tail = cut_stream(v);
  free_stopped_source(v.tail.get(), feeder_ != nullptr);
  fed_[size_t(s)].reset();
}

bool Mixer::stream_playing(Stream s) const {
  std::lock_guard g(lock_);
  return streams_[size_t(s)].on;
}

void Mixer::stream_set_gain(Stream s, float gain) {
  std::lock_guard g(lock_);
  streams_[size_t(s)].gain = gain;
}

void Mixer::stream_set_loop(Stream s, bool loop) {
  std::lock_guard g(lock_);
  if (auto& f = streams_[size_t(s)].feed) f->loop.store(loop, std::memory_order_release);
}

std::shared_ptr<Feed> Mixer::fed_feed(Stream s, float gain) {
  auto& f = fed_[size_t(s)];
  if (f) return f;
  f = std::make_shared<Feed>(nullptr, false, size_t(rate()) * kFedRingMs / 1000);
  std::shared_ptr<Feed> old_tail;
  std::lock_guard g(lock_);
  StreamVoice& v = streams_[size_t(s)];
  old_tail = cut_stream(v);
  v.feed = f;
  v.on = v.begun = true;
  v.gain = gain;
  v.ramp.jump(gain);
  return f;
}

size_t Mixer::fed_push(Stream s, const float* frames, size_t count, float gain) {
  return fed_feed(s, gain)->ring.write(frames, count);
}

size_t Mixer::fed_push_silence(Stream s, size_t count, float gain) {
  return fed_feed(s, gain)->ring.write(nullptr, count);
}

void Mixer::fed_stop(Stream s) { stream_stop(s); }

size_t Mixer::fed_queued(Stream s) const {
  const auto& f = fed_[size_t(s)];
  return f ? f->ring.available() : 0;
}

uint64_t Mixer::fed_played(Stream s) const {
  const auto& f = fed_[size_t(s)];
  return f ? f->ring.consumed() : 0;
}

void Mixer::fed_pause(Stream s, bool paused) {
  std::lock_guard g(lock_);
  streams_[size_t(s)].paused = paused;
}

void Mixer::collect() {
  std::vector<std::shared_ptr<const PcmSound>> sounds;
  std::vector<std::shared_ptr<Feed>> feeds;
  std::lock_guard g(lock_);
  for (Channel& c : channels_)
    if (!c.tail_on && c.tail) sounds.push_back(std::move(c.tail));
  for (StreamVoice& v : streams_) {
    if (!v.tail_on && v.tail) feeds.push_back(std::move(v.tail));
    if (!v.on && v.feed) {
      v.feed->stopped.store(true, std::memory_order_release);
      feeds.push_back(std::move(v.feed));
    }
  }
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
  std::shared_ptr<const PcmSound> old_tail;
  std::lock_guard g(lock_);
  Channel& c = channels_[kIntroChannel];
  old_tail = cut_channel(c);
  c.ramp.jump(attenuation_gain(c.attenuation));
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
  {
    std::lock_guard g(lock_);
    two_part_ = 0;
  }
  channel_release(kIntroChannel);
  channel_release(kLoopChannel);
}

void Mixer::movie_push(const float* frames, size_t count) {
  fed_push(Stream::Movie, frames, count, attenuation_gain(volumes().music));
}

void Mixer::movie_stop() { fed_stop(Stream::Movie); }

size_t Mixer::movie_queued() const { return fed_queued(Stream::Movie); }

}  // namespace kv::sound
