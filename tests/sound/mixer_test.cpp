// The mixer on its own: inner loops against the plain formula, channel life, two-part chaining,
// ducking steps and streams.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/engine.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "sound/sound_file.h"
#include "sound/sound_fixtures.h"

namespace kv::sound {
namespace {

// Stereo sound of `frames` frames with every sample, on both channels, set to v.
std::shared_ptr<PcmSound> constant(size_t frames, int16_t v) {
  auto p = std::make_shared<PcmSound>();
  p->samples.assign(frames * 2, v);
  return p;
}

// The output is interleaved stereo, so out[i * 2] is the left sample of frame i.
std::vector<int16_t> render(Mixer& m, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  m.render(out.data(), frames);
  return out;
}

TEST(SoundMixer, InnerLoopsMatchThePlainFormula) {
  std::vector<int16_t> src(1001);
  std::vector<float> acc(1001), ref(1001);
  for (size_t i = 0; i < src.size(); ++i) {
    // Multiplying by 7919 and wrapping at 65536 spreads the samples over the whole int16 range.
    src[i] = int16_t(int(i * 7919 % 65536) - 32768);
    acc[i] = ref[i] = float(i % 13) / 13.0f - 0.5f;
  }
  for (float g : {0.0f, 0.25f, 1.0f}) {
    std::vector<float> a = acc;
    mix_pcm(a.data(), src.data(), src.size(), g);
    // mix_pcm must add src × g / 32768 to the accumulator exactly as the plain formula does, at
    // every gain tried.
    for (size_t i = 0; i < src.size(); ++i) ASSERT_FLOAT_EQ(a[i], ref[i] + float(src[i]) * (g / 32768.0f)) << i;
  }
  std::vector<int16_t> out(5);
  float v[5] = {2.0f, -2.0f, 0.5f, -1.0f, 0.99999f};
  store_pcm(out.data(), v, 5);
  // store_pcm scales by 32768 and clamps: 2.0 gives 32767, -2.0 gives -32768 and 0.5 gives 16384.
  EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 16384, -32768, 32767}));
}

TEST(SoundMixer, AttenuationIsAQuarterDecibelPerPoint) {
  EXPECT_EQ(attenuation_gain(0), 1.0f);
  EXPECT_EQ(attenuation_gain(100), 0.0f);
  // Each point lowers the level by 0.25 dB, so 40 gives -10 dB, a gain of about 0.316; 100 is
  // silence.
  for (int a : {1, 40, 80, 99}) EXPECT_NEAR(20 * std::log10(attenuation_gain(a)), -0.25 * a, 1e-4) << a;
}

TEST(SoundMixer, OneShotEndsAndIsReleasedLoopKeepsGoing) {
  // At 1000 Hz one frame is one millisecond.
  Mixer m(1000);
  m.channel_load(1, constant(30, 1000));
  m.channel_play(1, false, 0);
  m.channel_load(2, constant(7, 1000));
  m.channel_play(2, true, 0);
  EXPECT_TRUE(m.channel_one_shot_playing(1));
  EXPECT_FALSE(m.channel_one_shot_playing(2));  // looping is not one-shot
  auto out = render(m, 40);
  // At frame 29 both channels add up (1000 + 1000).
  EXPECT_EQ(out[29 * 2], 2000);
  EXPECT_EQ(out[30 * 2], 1000);  // channel 1 ended after its 30 frames; the loop plays on
  EXPECT_FALSE(m.channel_one_shot_playing(1));
  EXPECT_FALSE(m.channel_loaded(1));  // released: a later play finds nothing
  // Channel 1 was released when its one-shot ended, so this play finds no sound and starts
  // nothing.
  m.channel_play(1, false, 0);
  EXPECT_FALSE(m.channel_one_shot_playing(1));
  EXPECT_TRUE(m.channel_looping(2));
}

TEST(SoundMixer, TwoPartMusicChainsWithoutAGap) {
  Mixer m(1000);
  m.channel_load(kIntroChannel, constant(12, 3000));
  m.channel_load(kLoopChannel, constant(5, 1000));
  m.two_part_start();
  auto out = render(m, 30);
  // The loop channel starts on the very frame after the intro's 12 frames.
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(out[i * 2], i < 12 ? 3000 : 1000) << i;
  EXPECT_EQ(m.two_part_state(), 2);
  m.two_part_clear();
  // The music fades out over the ramp (4 frames at 1000 Hz), then is silent.
  auto fade = render(m, 6);
  // The 4-frame ramp scales 1000 by 3/4 on the first frame after the clear.
  EXPECT_EQ(fade[0], 750);
  EXPECT_EQ(fade[3 * 2], 0);
  EXPECT_EQ(fade[5 * 2], 0);
}

TEST(SoundMixer, DuckingStepsToHalfAndBack) {
  Mixer m(1000);
  // Attenuation 20 matches volume 80; ducking halves that to 40, which is attenuation 60.
  m.apply_music_volume(20);
  m.set_nominal_music_attenuation(20);
  m.set_ducking(true);
  m.channel_load(0, constant(400, 0));
  m.channel_play(0, false, 0);
  render(m, 100);
  int32_t mid = m.volumes().music;
  // After 100 ms the duck is still midway, moving in even steps.
  EXPECT_GT(mid, 20);
  EXPECT_LT(mid, 60);
  EXPECT_EQ(mid % 2, 0);
  render(m, 290);
  EXPECT_EQ(m.volumes().music, 60);  // volume 40: half of 80
  EXPECT_EQ(m.channel_attenuation(kLoopChannel), 60);
  render(m, 400);
  // Once the 400-frame one-shot on channel 0 ends, music returns to its nominal attenuation.
  EXPECT_EQ(m.volumes().music, 20);
  m.set_fading(true);
  m.channel_play(0, false, 0);  // nothing loaded any more: no voice
  m.channel_load(0, constant(400, 0));
  m.channel_play(0, false, 0);
  render(m, 200);
  EXPECT_EQ(m.volumes().music, 20);  // a fade in progress holds the ducking off
}

TEST(SoundMixer, StreamsLoopAndEnd) {
  Mixer m(1000);
  m.stream_start(Stream::WavePlayer, make_pcm_source(constant(10, 500)), false, 1.0f);
  m.stream_start(Stream::Music, make_pcm_source(constant(4, 100)), true, 0.5f);
  auto out = render(m, 20);
  // 500 × 1.0 from the wave player plus 100 × 0.5 from the music.
  EXPECT_EQ(out[0], 550);
  // By frame 15 the 10-frame one-shot has ended and only the looping music's 50 remains.
  EXPECT_EQ(out[15 * 2], 50);
  EXPECT_FALSE(m.stream_playing(Stream::WavePlayer));
  EXPECT_TRUE(m.stream_playing(Stream::Music));
  m.stream_stop(Stream::Music);
  auto fade = render(m, 6);
  // 50 × 3/4 = 37.5, stored as 37.
  EXPECT_EQ(fade[0], 37);  // 100 x 0.5 gliding to silence over 4 frames
  EXPECT_EQ(fade[4 * 2], 0);
}

TEST(SoundMixer, CutsAndVolumeChangesGlideOverTheRamp) {
  Mixer m(1000);
  m.channel_load(1, constant(100, 8000));
  m.channel_play(1, true, 0);
  EXPECT_EQ(render(m, 2)[2], 8000);
  m.channel_set_attenuation(1, 100);
  auto down = render(m, 6);
  // Full attenuation ramps linearly over 4 frames: 8000 falls by 2000 each frame.
  EXPECT_EQ((std::vector<int16_t>{down[0], down[2], down[4], down[6], down[8]}),
            (std::vector<int16_t>{6000, 4000, 2000, 0, 0}));
  m.channel_set_attenuation(1, 0);
  // The rise starts from silence and climbs by the same 2000 per frame.
  EXPECT_EQ(render(m, 1)[0], 2000);  // back up the same way
  render(m, 4);
  // A replacement: the old sound fades out under the new one, which starts at once.
  m.channel_load(1, constant(100, 1000));
  m.channel_play(1, false, 0);
  auto swap = render(m, 6);
  EXPECT_EQ((std::vector<int16_t>{swap[0], swap[2], swap[4], swap[6], swap[8]}),
            (std::vector<int16_t>{7000, 5000, 3000, 1000, 1000}));
  // A stop lets the sound fade; its channel is free at once.
  m.channel_release(1);
  EXPECT_FALSE(m.channel_loaded(1));
  auto stop = render(m, 6);
  // The released 1000 fades by a quarter per frame.
  EXPECT_EQ(stop[0], 750);
  EXPECT_EQ(stop[8], 0);
}

// A source that notes the threads that read and free it.
class WatchedSource final : public Source {
 public:
  // Records the thread of each read and of destruction. read always fills count frames with a
  // sawtooth on both channels, so the stream never ends by itself.
  WatchedSource(std::thread::id* reader, std::thread::id* freer) : reader_(reader), freer_(freer) {}
  ~WatchedSource() override { *freer_ = std::this_thread::get_id(); }
  size_t read(float* out, size_t count) override {
    *reader_ = std::this_thread::get_id();
    for (size_t i = 0; i < count; ++i, ++pos_) out[i * 2] = out[i * 2 + 1] = float(pos_ % 200) / 400.0f;
    return count;
  }
  bool restart() override { return true; }

 private:
  std::thread::id* reader_;
  std::thread::id* freer_;
  uint64_t pos_ = 0;
};

// Without a feeder everything runs on the device thread. With one, 30 ms sleeps give the feeder
// time to fill ahead. The output must match the plain run sample for sample, the source must be
// read and freed off the renderer thread, and no block may arrive late.
TEST(SoundMixer, WithAFeederTheRendererOnlyMixesAndHearsTheSame) {
  std::thread::id read_by, freed_by;
  auto run = [&](bool feeder) {
    Mixer m(8000);
    if (feeder) m.start_feeder();
    m.channel_load(3, constant(300, 700));
    m.channel_play(3, true, 10);
    m.stream_start(Stream::Music, std::make_unique<WatchedSource>(&read_by, &freed_by), false, 0.5f);
    std::vector<int16_t> all;
    std::thread::id renderer;
    // The device's thread, rendering a buffer at a time with time for the feeder in between.
    std::thread device([&] {
      renderer = std::this_thread::get_id();
      for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(feeder ? 30 : 0));
        auto b = render(m, 256);
        all.insert(all.end(), b.begin(), b.end());
      }
    });
    device.join();
    m.stream_stop(Stream::Music);
    std::this_thread::sleep_for(std::chrono::milliseconds(feeder ? 50 : 0));
    auto b = render(m, 64);  // the fade after the stop
    all.insert(all.end(), b.begin(), b.end());
    if (feeder) {
      EXPECT_NE(read_by, renderer);
      EXPECT_NE(freed_by, renderer);
      EXPECT_EQ(m.late_blocks(), 0u);
    }
    return all;
  };
  auto plain = run(false);
  auto fed = run(true);
  ASSERT_EQ(plain.size(), fed.size());
  EXPECT_EQ(plain, fed);
}

TEST(SoundMixer, MovieVoiceQueuesPushedFrames) {
  Mixer m(1000);
  // Music volume 0 leaves movie frames unscaled: 0.5 stores as 16384.
  m.apply_music_volume(0);
  std::vector<float> f(20, 0.5f);
  m.movie_push(f.data(), 10);
  EXPECT_EQ(m.movie_queued(), 10u);
  auto out = render(m, 12);
  EXPECT_EQ(out[9 * 2], 16384);
  // After the 10 queued frames run out, the output falls to silence.
  EXPECT_EQ(out[10 * 2], 0);
  m.movie_stop();
  EXPECT_FALSE(m.stream_playing(Stream::Movie));
}

TEST(SoundDecode, FormatsDecodeWholeAtTheMixerRate) {
  struct Case {
    const char* what;
    int format, rate, channels;
  };
  // Each format is generated as a 0.5 s tone at its own rate and channel count.
  for (const Case& c : {Case{"wav 16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
                        Case{"wav 8 mono 11k", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1},
                        Case{"ima adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1},
                        Case{"ms adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 2},
                        Case{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2},
                        Case{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 32000, 1},
                        Case{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2}}) {
    test::Tone t;
    t.format = c.format;
    t.rate = c.rate;
    t.channels = c.channels;
    t.seconds = 0.5;
    std::string bytes = test::tone_file(t);
    ASSERT_FALSE(bytes.empty()) << c.what;
    auto f = SoundFile::open_memory(bytes);
    ASSERT_TRUE(f) << c.what;
    // Resampled to 44100 Hz, 0.5 s is 22050 frames; the bounds allow 2% less and 15% more.
    auto pcm = decode_whole(*f, 44100);
    ASSERT_TRUE(pcm) << c.what;
    // Block-coded formats (ADPCM, MP3) may pad their last block.
    EXPECT_GE(double(pcm->frames()), 22050.0 * 0.98) << c.what;
    EXPECT_LE(double(pcm->frames()), 22050.0 * 1.15) << c.what;
    double sum = 0;
    // Interleaved samples 2000..20000 skip both ends of the tone before the RMS is compared with
    // the sine's.
    for (size_t i = 2000; i < 20000; ++i) sum += double(pcm->samples[i]) * pcm->samples[i];
    EXPECT_NEAR(std::sqrt(sum / 18000) / 32768, test::sine_rms(0.5), 0.02) << c.what;
  }
  EXPECT_FALSE(SoundFile::open_memory("not a sound at all"));
  EXPECT_FALSE(SoundFile::open_memory(""));
}

TEST(SoundDecode, StreamResamplesAndRestarts) {
  test::Tone t;
  t.rate = 22050;
  t.seconds = 0.25;
  // A 0.25 s tone at 22050 Hz, streamed at 44100 Hz, should yield about 0.25 × 44100 = 11025
  // frames.
  auto src = make_stream_source(SoundFile::open_memory(test::tone_file(t)), 44100);
  std::vector<float> buf(2 * 4096);
  size_t total = 0, n;
  while ((n = src->read(buf.data(), 4096)) > 0) total += n;
  EXPECT_NEAR(double(total), 11025.0, 50.0);
  ASSERT_TRUE(src->restart());
  // After restart, the stream reads a full 4096-frame block from the start again.
  EXPECT_EQ(src->read(buf.data(), 4096), 4096u);
}

}  // namespace
}  // namespace kv::sound

namespace kv {
namespace {

TEST(SoundMovieVoice, PushedFramesAreResampledAndQueued) {
  Options o;
  o.headless = true;
  Engine e(platform::make_headless_platform(), o);
  std::vector<int16_t> frames(2 * 2205, 1000);
  // Two pushes of 2205 frames at 22050 Hz make 0.2 s of sound.
  sound_movie_voice_push(e, frames.data(), 2205, 22050);
  sound_movie_voice_push(e, frames.data(), 2205, 22050);
  // 200 ms at half the mixer's rate; the converter holds back a few frames of its filter.
  EXPECT_NEAR(sound_movie_voice_queued_ms(e), 200, 5);
  sound_movie_voice_stop(e);
  // Stopping empties the queue.
  EXPECT_EQ(sound_movie_voice_queued_ms(e), 0);
}

}  // namespace
}  // namespace kv
