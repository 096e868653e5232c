// State of movie playback, owned by the engine object: the movie that plays (blocking or in the
// background), the movie-playing flag and the options of the last `movie` command.
#pragma once
#include <cstdint>
#include <memory>

namespace kv {

class MoviePlayer;

struct MovieState {
  std::shared_ptr<MoviePlayer> player;  // the movie that plays; null when none
  bool playing = false;         // movie-playing flag: a movie plays (blocking or asynchronous)
  bool plugin_running = false;  // a command plug-in runs: the window is left to it as to a movie
  bool async = false;           // `movie ... ,async`: the script runs on while the movie plays
  bool loop = false;            // `movie ... ,loop`
  bool blocking = false;        // a blocking movie's loop is running

  // What reached the window and the mixer, for tests and the debug window.
  uint32_t frames_shown = 0;
  uint32_t frames_dropped = 0;
  uint64_t sound_frames_pushed = 0;  // stereo frames handed to the movie voice
  int32_t sound_peak = 0;            // largest sample magnitude handed over
};

}  // namespace kv
