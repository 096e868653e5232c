/*
 * WatchingPlatform records, at each present, the colour of one window point together with the
 * virtual time. WatchedRun then answers which colour showed at a given time and when a colour
 * first appeared. run_watched adds the three generated movies to the run's files and installs this
 * platform, so the tests can check movie timing against virtual milliseconds. Other tests take PNG
 * screenshots or read the engine's movie counters and error fields.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "archive/archive_writer.h"
#include "platform/frame_buffer.h"
#include "movie/movie_fixture.h"
#include "support/png_pixel.h"
#include "support/test_platform.h"

namespace kv::test {
namespace {

// What the window showed at one point after each copy to it, with the virtual time.
struct Seen {
  // Virtual time of the copy, taken from the platform clock.
  uint32_t at_ms;
  std::array<uint8_t, 3> rgb;
};

class WatchingPlatform final : public TestPlatform {
 public:
  WatchingPlatform(std::vector<Seen>* out, int x, int y) : out_(out), x_(x), y_(y) {}
  void create_window(int w, int h) override { frame_.resize(w, h); }
  void resize_window(int w, int h) override { frame_.resize(w, h); }
  void set_fullscreen(bool on) override { full_ = on; }
  bool fullscreen() const override { return full_; }
  // The frame is copied first, so the sample reflects this present. The buffer is BGR, so bytes 2,
  // 1 and 0 give RGB.
  void present(const platform::FrameView& f, int x, int y, int w, int h) override {
    frame_.copy_from(f, x, y, w, h);
    const uint8_t* p = frame_.bgr.data() + (size_t(y_) * size_t(frame_.width) + size_t(x_)) * 3;
    out_->push_back({now_, {p[2], p[1], p[0]}});  // as RGB
  }

 private:
  bool full_ = false;
  platform::FrameBuffer frame_;
  std::vector<Seen>* out_;
  int x_, y_;
};

struct WatchedRun {
  RunResult result;
  std::vector<Seen> seen;
  // The colour the watched point showed at time t (the last copy at or before t).
  std::array<uint8_t, 3> at(uint32_t t) const {
    // The value {1,2,3} is returned when nothing was shown at or before t, and it matches no
    // colour the tests expect.
    std::array<uint8_t, 3> c{1, 2, 3};
    // Copies are appended in time order, so the last match is the latest copy at or before t.
    for (const Seen& s : seen)
      if (s.at_ms <= t) c = s.rgb;
    return c;
  }
  // Time of the first copy showing a colour near `want`.
  uint32_t first(std::array<uint8_t, 3> want) const {
    for (const Seen& s : seen)
      if (near_colour(s.rgb, want)) return s.at_ms;
    // 0 means the colour never appeared, and the tests assert the result is above 0.
    return 0;
  }
};

WatchedRun run_watched(const std::string& body, RunOptions o = {}, int x = 320, int y = 240) {
  WatchedRun w;
  o.files["colours.mpg"] = movie_bytes("colours.mpg");
  o.files["colours.avi"] = movie_bytes("colours.avi");
  o.files["colours.webm"] = movie_bytes("colours.webm");
  // The factory captures w by reference, so the platform writes its samples into w.seen.
  o.make_platform = [&w, x, y] { return std::make_unique<WatchingPlatform>(&w.seen, x, y); };
  w.result = run_script(game_body(body), o);
  return w;
}

TEST(MoviePlayback, EachColourShowsAtItsTimeAndTheMovieKeepsItsLength) {
  struct Case {
    const char* command;
  };
  // The webm case names the file in upper case and still opens the lower-case file.
  const Case cases[] = {
      {"mpegplay \"colours.mpg\",0"},
      {"avi \"colours.avi\",0"},
      {"movie \"COLOURS.WEBM\""},
      {"mpegplay2 %2,\"colours.mpg\",1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The white background makes the screen after the movie recognisable as (255,255,255).
    auto w = run_watched(std::string("bg #ffffff,1\nresettimer\n") + c.command + "\ngettimer %1\n");
    ASSERT_TRUE(w.result.ok()) << describe(w.result);
    uint32_t t0 = w.first(kRed);
    ASSERT_GT(t0, 0u);
    // Each colour lasts 400 ms, so t0+200, +600 and +1000 fall in the middle of red, green and
    // blue.
    EXPECT_TRUE(near_colour(w.at(t0 + 200), kRed));
    EXPECT_TRUE(near_colour(w.at(t0 + 600), kGreen));
    EXPECT_TRUE(near_colour(w.at(t0 + 1000), kBlue));
    // After the movie the window shows the game screen again.
    EXPECT_EQ(w.at(t0 + 5000), (std::array<uint8_t, 3>{255, 255, 255}));
    // The movie is 1.2 s long, so the command blocks for about 1200 ms.
    EXPECT_GE(w.result.num(1), 1190);
    EXPECT_LE(w.result.num(1), 1240);
    EXPECT_EQ(w.result.engine->movie.frames_dropped, 0u);
    // 1.2 s at 25 frames per second is 30 frames, and at least 29 must be shown.
    EXPECT_GE(w.result.engine->movie.frames_shown, 29u);
    EXPECT_FALSE(w.result.engine->movie.playing);
  }
}

TEST(MoviePlayback, TheSoundReachesTheMovieVoice) {
  for (const char* file : {"colours.mpg", "colours.avi", "colours.webm"}) {
    SCOPED_TRACE(file);
    auto w = run_watched(std::string("mpegplay \"") + file + "\",0\n");
    ASSERT_TRUE(w.result.ok()) << describe(w.result);
    // 1.2 seconds of a loud tone at 44.1 kHz.
    EXPECT_NEAR(double(w.result.engine->movie.sound_frames_pushed), 1.2 * 44100, 0.05 * 44100);
    EXPECT_GT(w.result.engine->movie.sound_peak, 2000);
  }
}

TEST(MoviePlayback, AClickSkipsOnlyWhenAllowed) {
  struct Case {
    const char* command;
    int32_t min_ms, max_ms;
  };
  const Case cases[] = {
      {"mpegplay \"colours.mpg\",1", 295, 330},
      {"mpegplay \"colours.mpg\",0", 1190, 1240},
      {"avi \"colours.avi\",1", 295, 330},
      {"avi \"colours.avi\",0", 1190, 1240},
      {"movie \"colours.mpg\",click", 295, 330},
      {"movie \"colours.mpg\"", 1190, 1240},
      {"movie \"colours.mpg\",loop,click", 295, 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    RunOptions o;
    // The script starts at about 505 ms; the click comes 300 ms into the movie.
    o.input = "at 1300 click\n";
    auto w = run_watched(std::string("wait 495\nresettimer\n") + c.command + "\ngettimer %1\n", o);
    ASSERT_TRUE(w.result.ok()) << describe(w.result);
    EXPECT_GE(w.result.num(1), c.min_ms);
    EXPECT_LE(w.result.num(1), c.max_ms);
  }
}

TEST(MoviePlayback, ALoopingMovieRepeatsUntilClicked) {
  RunOptions o;
  o.input = "at 4000 click\n";
  auto w = run_watched("wait 495\nresettimer\nmovie \"colours.mpg\",loop,click\ngettimer %1\n", o);
  ASSERT_TRUE(w.result.ok()) << describe(w.result);
  // The timer starts at about 1000 ms and the click comes at 4000, so the call takes about 3000
  // ms.
  EXPECT_GE(w.result.num(1), 2995);
  EXPECT_LE(w.result.num(1), 3030);
  uint32_t t0 = w.first(kRed);
  // The second and third passes show the same colours at the same offsets.
  EXPECT_TRUE(near_colour(w.at(t0 + 1211 + 600), kGreen));
  EXPECT_TRUE(near_colour(w.at(t0 + 2422 + 200), kRed));
  EXPECT_GE(w.result.engine->movie.frames_shown, 70u);
}

TEST(MoviePlayback, AnAsynchronousMovieCoversItsRectangleWhileTheScriptRuns) {
  TempDir shots;
  RunOptions o;
  o.files["colours.mpg"] = movie_bytes("colours.mpg");
  for (int t : {700, 1100, 1500, 2000, 2700})
    o.input += "at " + std::to_string(t) + " shot " + shots.path() + "/" + std::to_string(t) + ".png\n";
  // The rectangle spans x 320-639 and y 240-479. Points (330,250) and (630,470) sit near its
  // corners, and (100,100) lies outside it.
  auto r = run_script(game_body("bg #ffffff,1\n"
                                "resettimer\n"
                                "movie \"colours.mpg\",pos,320,240,320,240,async\n"
                                "gettimer %1\n"
                                "wait 2000\n"
                                "bg #000080,1\n"
                                "movie stop\n"
                                "wait 500\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_LE(r.num(1), 5);  // the command returned at once
  auto px = [&](int t, int x, int y) { return png_pixel(shots.path() + "/" + std::to_string(t) + ".png", x, y); };
  EXPECT_TRUE(near_colour(px(700, 480, 360), kRed));
  EXPECT_EQ(px(700, 100, 100), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_TRUE(near_colour(px(1100, 330, 250), kGreen));
  EXPECT_TRUE(near_colour(px(1500, 630, 470), kBlue));
  // Ended but not stopped: the last picture stays; the game screen changes around it.
  EXPECT_TRUE(near_colour(px(2000, 480, 360), kBlue));
  // After bg #000080 and movie stop, the rectangle shows the game screen, (0,0,128).
  EXPECT_EQ(px(2700, 480, 360), (std::array<uint8_t, 3>{0, 0, 128}));
  EXPECT_FALSE(r.engine->movie.playing);
}

TEST(MoviePlayback, AnArchivedMovieIsReadWhereItLies) {
  RunOptions o;
  o.files["arc.kva"] = *build_archive({{"movie\\op.mpg", 0, movie_bytes("colours.mpg")}});
  std::vector<Seen> seen;
  o.make_platform = [&seen] { return std::make_unique<WatchingPlatform>(&seen, 320, 240); };
  std::string temp_dir;
  o.before_run = [&temp_dir](Engine&) {};
  // The kva line in *define makes the archive's entries reachable by their inner path. mpegplay2
  // stores 1 in %2 when the movie opens.
  auto r = run_script("*define\nkva\ngame\n*start\nresettimer\nmpegplay2 %2,\"movie\\op.mpg\",0\ngettimer %1\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(2), 1);
  EXPECT_GE(r.num(1), 1190);
  EXPECT_GE(r.engine->movie.frames_shown, 29u);
  // Nothing was extracted for it.
  EXPECT_FALSE(std::filesystem::exists(r.engine->app.temp_dir + "op.mpg"));
}

// Without noloaderror, each form raises a load error. With it, mpegplay2 overwrites the 7 in %1
// with 0, and the other forms return quietly.
TEST(MoviePlayback, MissingMovies) {
  auto r = run_script(game_body("mpegplay \"none.mpg\",0\n"));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, "ロードエラー");
  EXPECT_EQ(r.error->message, "ファイルnone.mpgを開けません。");
  for (const char* cmd : {"avi \"none.avi\",1", "movie \"none.mpg\",async"}) {
    auto m = run_script(game_body(cmd));
    ASSERT_TRUE(m.error) << cmd;
    EXPECT_EQ(m.error->title, "ロードエラー");
  }
  auto quiet = run_script(game_body("noloaderror\nmov %1,7\nmpegplay2 %1,\"none.mpg\",0\navi \"none.avi\",0\n"
                                    "movie \"none.mpg\",async\n"));
  ASSERT_TRUE(quiet.ok()) << describe(quiet);
  EXPECT_EQ(quiet.num(1), 0);
  EXPECT_FALSE(quiet.engine->movie.playing);
}

TEST(MoviePlayback, BrokenMoviesEndCleanly) {
  std::string small = movie_bytes("small.avi");
  // The picture size in the AVI main header and in the stream's picture header: 60000 x 60000.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) small[at + size_t(i)] = char(v >> (8 * i));
  };
  size_t avih = small.find("avih"), strf = small.find("strf");
  ASSERT_NE(avih, std::string::npos);
  ASSERT_NE(strf, std::string::npos);
  // Past the 8-byte chunk head, offsets 32 and 36 of the AVI main header hold the width and the
  // height.
  put32(avih + 8 + 32, 60000);
  put32(avih + 8 + 36, 60000);
  // Past the 8-byte chunk head, offsets 4 and 8 of the stream's bitmap header hold the width and
  // the height.
  put32(strf + 8 + 4, 60000);
  put32(strf + 8 + 8, 60000);
  RunOptions o;
  const std::string avi = movie_bytes("colours.avi");
  o.files["half.avi"] = avi.substr(0, avi.size() / 2);
  o.files["noise.mpg"] = std::string(5000, '\x5a');
  o.files["huge.avi"] = small;
  o.files["empty.mpg"] = "";
  auto r = run_script(game_body("resettimer\n"
                                "mpegplay2 %1,\"half.avi\",0\n"
                                "gettimer %2\n"
                                "mpegplay2 %3,\"noise.mpg\",0\n"
                                "mpegplay2 %4,\"huge.avi\",0\n"
                                "mpegplay2 %5,\"empty.mpg\",0\n"
                                "movie \"huge.avi\",async\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);  // what is there plays
  // Half the file still plays part of the movie, between 300 and 1000 ms.
  EXPECT_GT(r.num(2), 300);
  EXPECT_LT(r.num(2), 1000);
  EXPECT_EQ(r.num(3), 0);
  EXPECT_EQ(r.num(4), 0);
  EXPECT_EQ(r.num(5), 0);
  EXPECT_FALSE(r.engine->movie.playing);

  // The same noise that mpegplay2 reports as 0 makes the avi command raise an error.
  o.files["bad.avi"] = std::string(5000, '\x5a');
  auto bad = run_script(game_body("avi \"bad.avi\",0\n"), o);
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->title, "AVI Error 1");
}

TEST(MoviePlayback, CommandErrors) {
  struct Case {
    const char* body;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {"mpegplay2 $1,\"colours.mpg\",0", "構文エラー", "mpegplay2の第一引数は数字変数です。"},
      {"movie \"colours.mpg\",fast", "エラー", "movie命令に与えるパラメータが間違っています。"},
      {"movie \"colours.mpg\",async\nmovie stopp", "エラー", "movie命令への指定が間違っています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The third case starts an asynchronous movie first, so the misspelled stop is checked while a
    // movie plays.
    auto w = run_watched(c.body);
    ASSERT_TRUE(w.result.error);
    EXPECT_EQ(w.result.error->title, c.title);
    EXPECT_EQ(w.result.error->message, c.message);
  }
  // Without a movie the stop form does nothing.
  auto quiet = run_watched("movie stop\nmovie STOP\n");
  EXPECT_TRUE(quiet.result.ok()) << describe(quiet.result);
}

}  // namespace
}  // namespace kv::test
