// Small movies made at test time with the ffmpeg program: three solid colours of 400 ms each (red,
// green, blue) at 25 frames a second over a 440 Hz tone, in several containers, plus broken variants.
#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/file_resolver.h"
#include "support/harness.h"

namespace kv::test {

// The folder holding the generated movies (made once per test run).
inline const std::string& movie_dir() {
  static TempDir dir;
  static bool made = [] {
    const std::string d = dir.path();
    auto run = [](const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; };
    const std::string colours =
        "ffmpeg -nostdin -loglevel error -y "
        "-f lavfi -i color=c=red:s=64x48:r=25:d=0.4 "
        "-f lavfi -i color=c=0x00ff00:s=64x48:r=25:d=0.4 "
        "-f lavfi -i color=c=blue:s=64x48:r=25:d=0.4 "
        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.2 "
        "-filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -map 3:a ";
    bool ok = run(colours + "-c:v mpeg1video -q:v 2 -c:a mp2 -b:a 128k -f mpeg " + d + "/colours.mpg") &&
              run(colours + "-c:v mpeg4 -q:v 2 -c:a pcm_s16le -f avi " + d + "/colours.avi") &&
              run(colours + "-c:v libvpx -b:v 200k -c:a libvorbis -f webm " + d + "/colours.webm") &&
              run("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=white:s=16x16:r=25:d=0.2 "
                  "-c:v rawvideo -pix_fmt bgr24 -f avi " + d + "/small.avi");
    return ok;
  }();
  (void)made;
  return dir.path();
}

inline std::string movie_bytes(const std::string& name) {
  return read_whole_file(movie_dir() + "/" + name).value_or("");
}

// The colour a solid frame of the test movie decodes to, within the error of the YUV round trip.
inline bool near_colour(std::array<uint8_t, 3> rgb, std::array<uint8_t, 3> want, int slack = 24) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(rgb[i]) - int(want[i])) > slack) return false;
  return true;
}

constexpr std::array<uint8_t, 3> kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

}  // namespace kv::test
