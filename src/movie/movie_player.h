// One movie playing: its sound is handed to the mixer's movie voice a little ahead of its time, each
// run of sound at the place its time stamp gives it; the pictures follow the sound being heard (the
// engine clock when the movie has no sound or its sound is over) and are shown when their time comes
// (a picture more than a frame late is dropped, never shown out of time). The movie's picture is kept
// in a screen-sized surface from which it is copied to the window over its rectangle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/surface.h"
#include "movie/movie_decoder.h"

namespace kv {

struct Engine;

// Where the movie is shown, in game pixels; the picture is stretched to it.
struct MovieRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

class MoviePlayer {
 public:
  MoviePlayer(std::unique_ptr<MovieDecoder> decoder, MovieRect rect, int screen_w, int screen_h);
  // Deletes the temporary file the movie was read from, if any.
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  std::string temp_file;  // extracted copy to delete afterwards; empty when none
  bool loop = false;      // at the end, start again from the first frame

  // Movie time 0 is engine time `now`.
  void start(uint32_t now);
  // Brings the movie to engine time `now`: decodes what is needed, draws the due picture into the
  // surface (true when it changed) and pushes due sound to the mixer.
  bool advance(Engine& e, uint32_t now);
  // The whole movie has been shown and heard (never while looping).
  bool finished() const { return finished_; }
  void pause(uint32_t now);
  void resume(uint32_t now);

  // Copies the current picture to the window.
  void present(Engine& e) const;
  bool has_picture() const { return has_picture_; }
  const Surface& surface() const { return surface_; }

 private:
  void fill(int64_t t, int& budget);
  void draw(const MovieFrame& f);
  void push_sound(Engine& e, int64_t t);
  void push_silence_to(Engine& e, int64_t frame);
  // Movie time now: the position of the sound heard, else the engine clock.
  int64_t clock(Engine& e, uint32_t now);
  bool visible(MovieRect* out) const;

  std::unique_ptr<MovieDecoder> decoder_;
  MovieRect rect_;
  Surface surface_;       // screen-sized; the movie's picture within its rectangle
  Surface scratch_;       // the whole rectangle when it reaches past the screen's edges
  uint32_t base_ms_ = 0;  // engine time of movie time 0
  uint32_t paused_at_ = 0;
  bool paused_ = false;
  bool has_picture_ = false;
  bool finished_ = false;
  bool sound_started_ = false;
  // The sound's place: frames (at the movie sound rate) handed to the voice so far, and where the
  // current pass of the movie starts in them and in the voice's played time.
  int64_t sound_frames_ = 0, origin_frames_ = 0;
  int64_t origin_ms_ = 0, last_played_ = 0;
};

}  // namespace kv
