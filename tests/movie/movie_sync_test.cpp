// Movie sound in step with the picture: clips made with the ffmpeg program whose picture turns
// bright exactly while a tone sounds (twice, half a second each), in each container the engine
// plays, some with a sound track starting after the picture. The window's copies give the times the
// picture turned bright; the mixer's output gives the times the tone began. Headless, frame n of
// the output is heard at n / rate seconds of the same virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "archive/file_resolver.h"
#include "platform/frame_buffer.h"
#include "sound/sound_fixtures.h"
#include "support/test_platform.h"

namespace kv::test {
namespace {

// The brightness of the watched point at each copy to the window.
class BrightnessPlatform final : public TestPlatform {
 public:
  explicit BrightnessPlatform(std::vector<std::pair<uint32_t, int>>* out) : out_(out) {}
  void create_window(int w, int h) override { frame_.resize(w, h); }
  void resize_window(int w, int h) override { frame_.resize(w, h); }
  void present(const platform::FrameView& f, int x, int y, int w, int h) override {
    frame_.copy_from(f, x, y, w, h);
    const uint8_t* p = frame_.bgr.data() + (size_t(240) * size_t(frame_.width) + 320) * 3;
    out_->push_back({now_, (p[0] + p[1] + p[2]) / 3});
  }

 private:
  platform::FrameBuffer frame_;
  std::vector<std::pair<uint32_t, int>>* out_;
};

struct Clip {
  const char* what;
  const char* file;
  const char* format;  // ffmpeg's codec and container options
  int rate;            // of the sound track
  int channels;
  int offset_ms;       // the sound track starts this much after the picture
};

// Bright for the first half of each second of two, with a tone of `amp` over the same halves.
bool make_clip(const std::string& dir, const Clip& c, double amp = 0.5) {
  char tone[256];
  std::snprintf(tone, sizeof tone, "aevalsrc='%g*sin(2*PI*441*t)*lt(mod(t,1),0.5)':s=%d:d=2", amp, c.rate);
  std::string cmd = std::string("ffmpeg -nostdin -loglevel error -y ") +
                    "-f lavfi -i \"nullsrc=s=64x48:r=25:d=2,geq=lum='if(lt(mod(T,1),0.5),235,16)':cb=128:cr=128\" " +
                    (c.offset_ms ? "-itsoffset " + std::to_string(c.offset_ms / 1000.0) + " " : std::string()) +
                    "-f lavfi -i \"" + tone + "\" -map 0:v -map 1:a -ac " + std::to_string(c.channels) + " " +
                    c.format + " " + dir + "/" + c.file + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Times (ms) at which the output turned from silence to the tone.
std::vector<int> tone_starts(const Heard& h) {
  std::vector<int> starts;
  bool on = false;
  for (int t = 0; t + 5 <= int(h.frames() * 1000 / size_t(h.rate)); t += 1) {
    double level = h.rms(t, t + 5);
    if (!on && level > 0.1) {
      starts.push_back(t);
      on = true;
    } else if (on && level < 0.01) {
      on = false;
    }
  }
  return starts;
}

TEST(MovieSync, SoundStaysWithinAFrameOfItsPicture) {
  const Clip clips[] = {
      {"MPEG-1 program stream", "a.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg", 44100, 2, 0},
      {"MPEG-2 program stream", "b.mpg", "-c:v mpeg2video -c:a mp2 -f vob", 48000, 2, 0},
      {"MPEG-1 with a 22,050 Hz track", "c.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg", 22050, 2, 0},
      {"AVI", "d.avi", "-c:v mpeg4 -c:a pcm_s16le -f avi", 44100, 2, 0},
      {"WebM", "e.webm", "-c:v libvpx -b:v 200k -c:a libvorbis -f webm", 44100, 2, 0},
      {"MP4", "f.mp4", "-c:v mpeg4 -c:a aac -f mp4", 44100, 2, 0},
      {"Matroska, sound 0.5 s late", "g.mkv", "-c:v mpeg4 -c:a pcm_s16le -f matroska", 44100, 2, 500},
      {"MP4, sound 0.25 s late", "h.mp4", "-c:v mpeg4 -c:a aac -f mp4", 44100, 2, 250},
  };
  TempDir dir;
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(make_clip(dir.path(), c));
    std::vector<std::pair<uint32_t, int>> seen;
    RunOptions o;
    o.files[c.file] = read_whole_file(dir.path() + "/" + c.file).value_or("");
    o.make_platform = [&seen] { return std::make_unique<BrightnessPlatform>(&seen); };
    SoundRun r = run_sound_script("bg #000000,1\nmpegplay \"" + std::string(c.file) + "\",0\nwait 200\n", o);
    ASSERT_TRUE(r.result.ok()) << describe(r.result);
    std::vector<int> bright;
    int last = 0;
    for (auto [at, level] : seen) {
      if (level > 150 && last <= 150) bright.push_back(int(at));
      last = level;
    }
    std::vector<int> sound = tone_starts(r.heard);
    ASSERT_EQ(bright.size(), 2u);
    ASSERT_EQ(sound.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(sound[i], bright[i] + c.offset_ms, 40) << i;
    // Each tone lasts its half second, without a break.
    for (size_t i = 0; i < 2; ++i)
      for (int t = sound[i] + 10; t < sound[i] + 480; t += 10)
        ASSERT_GT(r.heard.rms(t, t + 10), 0.2) << "break at " << t - sound[i] << " ms into tone " << i;
  }
}

TEST(MovieSync, MonoSoundPlaysAtFullLevelOnBothSides) {
  TempDir dir;
  const Clip mono{"mono", "m.avi", "-c:v mpeg4 -c:a pcm_s16le -f avi", 44100, 1, 0};
  ASSERT_TRUE(make_clip(dir.path(), mono, 0.5));
  RunOptions o;
  o.files["m.avi"] = read_whole_file(dir.path() + "/m.avi").value_or("");
  SoundRun r = run_sound_script("mpegplay \"m.avi\",0\n", o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  std::vector<int> sound = tone_starts(r.heard);
  ASSERT_FALSE(sound.empty());
  int t0 = sound[0];
  for (int side = 0; side < 2; ++side) {
    double sum = 0;
    size_t a = size_t(t0 + 100) * 44100 / 1000, b = size_t(t0 + 400) * 44100 / 1000;
    for (size_t i = a; i < b; ++i) sum += double(r.heard.samples[i * 2 + size_t(side)]) * r.heard.samples[i * 2 + size_t(side)];
    EXPECT_NEAR(std::sqrt(sum / double(b - a)) / 32768, sine_rms(0.5), sine_rms(0.5) * 0.03) << side;
  }
}

}  // namespace
}  // namespace kv::test
