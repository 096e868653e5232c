// The real audio path: the program in a window (SDL's dummy video driver) with SDL's disk audio
// driver, which writes what the device plays to a raw file; a short script's sound must arrive there,
// and --audio-out must hold the same sound.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sound/sound_fixtures.h"

namespace kv::test {
namespace {

TEST(SoundSdl, ScriptSoundReachesTheDiskAudioDevice) {
  TempDir game;
  Tone t;
  t.seconds = 1.0;
  game.write("se.wav", tone_file(t));
  game.write("0.txt", "*define\ngame\n*start\ndwave 1,\"se.wav\"\nwait 1500\nend\n");
  TempDir out;
  std::string raw = out.path() + "/device.raw", wav = out.path() + "/heard.wav";
  std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw +
                    " XDG_RUNTIME_DIR=" + out.path() + " ASAN_OPTIONS=detect_leaks=0 " + KV_BINARY +
                    " --audio-out " + wav + " " + game.path() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string bytes = read_file(raw);
  ASSERT_GT(bytes.size(), 44100u);  // at least a quarter second of 16-bit stereo
  size_t loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t s = int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    if (std::abs(int(s)) > 8000) ++loud;
  }
  EXPECT_GT(loud, 1000u);
  Heard h = read_heard(wav);
  EXPECT_GT(h.rms(0, 10000), 0.01);
}

}  // namespace
}  // namespace kv::test
