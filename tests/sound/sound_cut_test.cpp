// Stops, volume changes and replacements glide over a few milliseconds instead of cutting: the
// largest step between two samples of the output stays within what the tone itself makes. And a
// load releases the looping effects of the scene it leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/mixer.h"
#include "sound/sound_fixtures.h"

namespace kv::test {
namespace {

constexpr double kFreq = 441.0, kAmp = 0.3;

std::string tone_wav(double seconds) {
  Tone t;
  t.seconds = seconds;
  t.amplitude = kAmp;
  t.freq = kFreq;
  return tone_file(t);
}

// The largest sample-to-sample step of the left channel between two times.
int largest_step(const Heard& h, int from_ms, int to_ms) {
  size_t a = size_t(from_ms) * size_t(h.rate) / 1000, b = std::min(h.frames(), size_t(to_ms) * size_t(h.rate) / 1000);
  int step = 0;
  for (size_t i = a + 1; i < b; ++i) step = std::max(step, std::abs(int(h.samples[i * 2]) - int(h.samples[i * 2 - 2])));
  return step;
}

TEST(SoundCut, StopsVolumeChangesAndReplacementsRampInsteadOfClicking) {
  struct Case {
    const char* what;
    const char* script;
    int sounds;  // tones that overlap while the change ramps
  };
  const Case cases[] = {
      {"dwavestop", "dwave 1,\"t.wav\"\nwait 487\ndwavestop 1\nwait 300\n", 1},
      {"chvol -1", "dwaveloop 3,\"t.wav\"\nwait 487\nchvol 3,-1\nwait 300\n", 1},
      {"sevol", "dwaveloop 1,\"t.wav\"\nwait 487\nsevol 20\nwait 300\n", 1},
      {"replaced on its channel", "dwave 1,\"t.wav\"\nwait 487\ndwave 1,\"t.wav\"\nwait 300\n", 2},
      {"dwaveplay again", "dwaveload 1,\"t.wav\"\ndwaveplay 1\nwait 487\ndwaveplay 1\nwait 300\n", 2},
      {"bgmstop", "bgm \"t.wav\"\nwait 487\nbgmstop\nwait 300\n", 1},
      {"bgmvol", "bgm \"t.wav\"\nwait 487\nbgmvol 20\nwait 300\n", 1},
      {"bgm replaced", "bgm \"t.wav\"\nwait 487\nbgm \"t.wav\"\nwait 300\n", 2},
      {"wave player stopped", "wave \"t.wav\"\nwait 487\nwavestop\nwait 300\n", 1},
  };
  // A sine's largest step per sample, in 16-bit units, with a sample of rounding.
  const double own = kAmp * 32768 * 2 * M_PI * kFreq / 44100 + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions o;
    o.files["t.wav"] = tone_wav(2.0);
    SoundRun r = run_sound_script(c.script, o);
    ASSERT_TRUE(r.result.ok()) << describe(r.result);
    int t0 = r.heard.first_sound_ms();
    ASSERT_GE(t0, 0);
    EXPECT_LE(largest_step(r.heard, 0, t0 + 800), own * c.sounds * 1.1);
    // The change still happens where it was asked: 5 ms later it is done.
    if (c.sounds == 1 && std::string(c.what).find("vol") == std::string::npos)
      EXPECT_EQ(r.heard.rms(t0 + 495, t0 + 700), 0.0);
  }
}

TEST(SoundCut, ALoadReleasesEveryLoopingWaveChannel) {
  struct Case {
    const char* what;
    const char* start;
    int channel;
  };
  const Case cases[] = {
      {"dwaveloop", "dwaveloop 1,\"fx.wav\"\n", 1},
      {"dwaveload and dwaveplayloop", "dwaveload 7,\"fx.wav\"\ndwaveplayloop 7\n", 7},
      {"a loop on the voice channel", "dwaveloop 0,\"fx.wav\"\n", 0},
  };
  const std::string page = "\x82\xa0\\\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions o;
    o.autoclick_ms = 100;
    Tone music;
    music.amplitude = 0.2;
    music.seconds = 10;
    o.files["a.wav"] = tone_file(music);
    Tone fx;
    fx.amplitude = 0.4;
    fx.freq = 700;
    fx.seconds = 0.5;
    o.files["fx.wav"] = tone_file(fx);
    o.files["b.wav"] = tone_file(music);
    bool looping_after = true;
    o.before_run = [&looping_after, &c](Engine& e) {
      e.platform.set_poll_probe([&looping_after, &c, &e](uint32_t) {
        if (e.vars.num[500] == 2) looping_after = e.sound.mixer->channel_looping(c.channel);
      });
    };
    // The save point is the top of the empty page after the effect started; after the load the run
    // goes on from there with %500 (global) at 2.
    SoundRun r = run_sound_game("*define\ngame\n*start\ntextspeed 0\nbgm \"a.wav\"\n" + std::string(c.start) + page +
                                    "savegame 1\ninc %500\nif %500 == 2 goto *after\nbgm \"b.wav\"\nwait 300\n"
                                    "loadgame 1\n*after\nwait 1000\nend\n",
                                o);
    ASSERT_TRUE(r.result.ok()) << describe(r.result);
    EXPECT_EQ(r.result.num(500), 2);
    EXPECT_FALSE(looping_after);
    // The last half second is the music alone.
    int end = int(r.heard.frames() * 1000 / size_t(r.heard.rate));
    EXPECT_NEAR(r.heard.rms(end - 600, end - 100), sine_rms(0.2), 0.01);
  }
}

}  // namespace
}  // namespace kv::test
