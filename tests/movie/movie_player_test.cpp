#include <gtest/gtest.h>

#include "engine/engine.h"
#include "app/startup.h"
#include "app/window_proc.h"
#include "movie/movie.h"
#include "movie/movie_fixture.h"
#include "movie/movie_playback.h"

namespace kv::test {
namespace {

struct MovieGame {
  TempDir dir;
  std::unique_ptr<Engine> engine;
  std::shared_ptr<MoviePlayer> player;

  explicit MovieGame(MovieRect rect = {0, 0, 64, 48}) {
    Options o;
    o.headless = true;
    o.single_instance = false;
    engine = std::make_unique<Engine>(platform::make_headless_platform(), o);
    prepare_folders(*engine, dir.path());
    dir.write("m.mpg", movie_bytes("colours.mpg"));
    std::string error;
    EXPECT_EQ(open_movie(*engine, "m.mpg", rect, &player, &error), MovieOpen::Opened) << error;
  }
  Engine& e() { return *engine; }
  // The colour (r, g, b) of the movie's surface at (x, y), 0 = top.
  std::array<uint8_t, 3> colour(int x, int y) const {
    const uint8_t* p = player->surface().row(y) + x * 3;
    return {p[2], p[1], p[0]};
  }
  // Advances the clock by `ms` in steps of `step` (0: one jump) and the movie with it.
  void run(uint32_t ms, uint32_t step = 5) {
    uint32_t end = e().platform.now_ms() + ms;
    while (e().platform.now_ms() < end) {
      e().platform.sleep_ms(step ? std::min(step, end - e().platform.now_ms()) : ms);
      player->advance(e(), e().platform.now_ms());
    }
  }
};

TEST(MoviePlayer, AFrameMoreThanAFrameLateIsDroppedNotShown) {
  MovieGame g;
  ASSERT_TRUE(g.player);
  g.player->start(g.e().platform.now_ms());
  g.player->advance(g.e(), g.e().platform.now_ms());
  g.run(20);
  EXPECT_TRUE(near_colour(g.colour(32, 24), kRed));
  EXPECT_EQ(g.e().movie.frames_shown, 1u);
  // A stall of half a second: the frames whose time passed are skipped, the due one is shown.
  g.run(480, 0);
  EXPECT_TRUE(near_colour(g.colour(32, 24), kGreen));
  EXPECT_EQ(g.e().movie.frames_shown, 2u);
  EXPECT_GE(g.e().movie.frames_dropped, 10u);
  g.run(2000);
  EXPECT_TRUE(g.player->finished());
  EXPECT_EQ(g.e().movie.frames_shown + g.e().movie.frames_dropped, 30u);
}

TEST(MoviePlayer, APauseHoldsThePicture) {
  MovieGame g;
  ASSERT_TRUE(g.player);
  g.player->start(g.e().platform.now_ms());
  g.run(200);
  g.player->pause(g.e().platform.now_ms());
  g.run(3000);
  EXPECT_TRUE(near_colour(g.colour(10, 10), kRed));
  EXPECT_FALSE(g.player->finished());
  g.player->resume(g.e().platform.now_ms());
  g.run(400);
  EXPECT_TRUE(near_colour(g.colour(10, 10), kGreen));
  EXPECT_EQ(g.e().movie.frames_dropped, 0u);
}

TEST(MoviePlayer, ARectanglePartlyOffTheScreenShowsItsVisiblePart) {
  // 128 x 96 at (-64, 432): the right half of the upper half shows at the bottom-left corner.
  MovieGame g({-64, 432, 128, 96});
  ASSERT_TRUE(g.player);
  g.player->start(g.e().platform.now_ms());
  g.run(100);
  ASSERT_TRUE(g.player->has_picture());
  EXPECT_TRUE(near_colour(g.colour(0, 432), kRed));
  EXPECT_TRUE(near_colour(g.colour(63, 479), kRed));
  EXPECT_EQ(g.colour(64, 479), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(g.colour(0, 431), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(MoviePlayer, TheWindowBelongsToABlockingMovieOrAPlugIn) {
  MovieGame g;
  Engine& e = g.e();
  EXPECT_FALSE(movie_playing(e));
  movie_set_plugin_running(e, true);
  EXPECT_TRUE(movie_playing(e));
  EXPECT_TRUE(movie_holds_window(e));
  movie_set_plugin_running(e, false);
  start_movie_async(e, g.player);
  EXPECT_TRUE(movie_playing(e));
  EXPECT_FALSE(movie_holds_window(e));  // a background movie leaves painting on
  movie_stop(e);
  EXPECT_FALSE(movie_playing(e));
}

}  // namespace
}  // namespace kv::test
