// The demo's movies run headless with the demo's own movie: the opening over the whole window, then
// the keeper's film in the middle of the screen while the script waits.
#include <gtest/gtest.h>
#include <png.h>

#include "archive/file_resolver.h"
#include "support/harness.h"
#include "support/png_pixel.h"

namespace kv::test {
namespace {

TEST(DemoMovie, PlaysOverTheWindowThenInTheBackground) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo/";
  TempDir shots;
  RunOptions o;
  for (const char* name : {"50.txt", "pics/sky.bmp", "movie/demo.mpg"}) {
    auto bytes = read_whole_file(demo + name);
    ASSERT_TRUE(bytes) << name;
    o.files[name] = *bytes;
  }
  o.input = "at 2000 shot " + shots.path() + "/full.png\nat 6000 shot " + shots.path() + "/part.png\n";
  auto r = run_script(";mode800\n*define\ngame\n*start\nresettimer\ngosub *opening_movie\ngosub *dome_film\ngettimer %1\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // Three seconds of movie, a half-second fade, three and a half seconds of background movie and a
  // half-second fade to black: the fades last their whole duration.
  EXPECT_GE(r.num(1), 7500);
  EXPECT_LE(r.num(1), 7700);
  EXPECT_GE(r.engine->movie.frames_shown, 140u);
  EXPECT_EQ(r.engine->movie.frames_dropped, 0u);
  EXPECT_NE(png_pixel(shots.path() + "/full.png", 400, 300), (std::array<uint8_t, 3>{0, 0, 0}));
  // The background movie covers the middle; the black screen shows around it.
  EXPECT_NE(png_pixel(shots.path() + "/part.png", 400, 300), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(png_pixel(shots.path() + "/part.png", 100, 100), (std::array<uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace kv::test
