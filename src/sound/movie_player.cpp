#include "sound/movie_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/engine.h"
#include "sound/sound.h"

namespace kv {
namespace {

// Sound goes to the mixer this far ahead of the picture, so the audio device never runs dry between
// two ticks of the engine clock.
constexpr int64_t kSoundLead = 250;
// Decoded pictures kept ahead of their time while sound is being read further on.
constexpr size_t kMaxQueuedPictures = 12;
// Packets read per tick at most, so a damaged file cannot hold up the window.
constexpr int kPacketsPerTick = 512;

}  // namespace

MoviePlayer::MoviePlayer(std::unique_ptr<MovieDecoder> decoder, MovieRect rect, int screen_w, int screen_h)
    : decoder_(std::move(decoder)), rect_(rect) {
  surface_.create_blank(std::max(screen_w, 1), std::max(screen_h, 1));
}

MoviePlayer::~MoviePlayer() {
  decoder_.reset();  // closes the file before it is deleted
  if (!temp_file.empty()) std::remove(temp_file.c_str());
}

void MoviePlayer::start(uint32_t now) { base_ms_ = now; }

void MoviePlayer::pause(uint32_t now) {
  if (paused_) return;
  paused_ = true;
  paused_at_ = now;
}

void MoviePlayer::resume(uint32_t now) {
  if (!paused_) return;
  paused_ = false;
  base_ms_ += now - paused_at_;
}

bool MoviePlayer::visible(MovieRect* out) const {
  int32_t x0 = std::max(rect_.x, 0), y0 = std::max(rect_.y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(rect_.x) + rect_.w, surface_.width);
  int64_t y1 = std::min<int64_t>(int64_t(rect_.y) + rect_.h, surface_.height);
  if (rect_.w <= 0 || rect_.h <= 0 || x1 <= x0 || y1 <= y0) return false;
  *out = {x0, y0, int32_t(x1 - x0), int32_t(y1 - y0)};
  return true;
}

void MoviePlayer::fill(int64_t t, int& budget) {
  MovieDecoder& d = *decoder_;
  while (!d.at_end() && budget > 0) {
    bool need_picture = d.has_video() && d.pictures().empty();
    bool need_sound = d.has_audio() && (d.sounds().empty() || d.sounds().back().end_ms() < t + kSoundLead);
    if (!need_picture && !need_sound) break;
    if (d.pictures().size() >= kMaxQueuedPictures) break;
    d.decode_packet();
    --budget;
  }
}

void MoviePlayer::draw(const MovieFrame& f) {
  MovieRect v;
  if (!visible(&v)) return;
  if (v.x == rect_.x && v.y == rect_.y && v.w == rect_.w && v.h == rect_.h) {
    // The usual case: straight into the bottom-up surface, walking its rows upwards.
    decoder_->convert(f, surface_.row(v.y) + size_t(v.x) * 3, -surface_.stride, v.w, v.h);
  } else {
    // Part of the rectangle is off the screen: stretch to the whole rectangle, keep the visible part.
    if (rect_.w > kMovieMaxSide || rect_.h > kMovieMaxSide) return;
    if (scratch_.width != rect_.w || scratch_.height != rect_.h) scratch_.create_blank(rect_.w, rect_.h);
    decoder_->convert(f, scratch_.row(0), -scratch_.stride, rect_.w, rect_.h);
    for (int32_t y = 0; y < v.h; ++y)
      std::memcpy(surface_.row(v.y + y) + size_t(v.x) * 3,
                  scratch_.row(v.y - rect_.y + y) + size_t(v.x - rect_.x) * 3, size_t(v.w) * 3);
  }
  has_picture_ = true;
}

void MoviePlayer::push_sound(Engine& e, int64_t t) {
  auto& q = decoder_->sounds();
  while (!q.empty() && q.front().pts_ms <= t + kSoundLead) {
    const MovieSound& s = q.front();
    size_t frames = s.samples.size() / 2;
    if (frames) {
      sound_movie_voice_push(e, s.samples.data(), frames, kMovieAudioRate);
      e.movie.sound_frames_pushed += frames;
      for (int16_t v : s.samples) e.movie.sound_peak = std::max(e.movie.sound_peak, std::abs(int32_t(v)));
    }
    q.pop_front();
  }
}

bool MoviePlayer::advance(Engine& e, uint32_t now) {
  if (paused_ || finished_) return false;
  bool changed = false;
  int budget = kPacketsPerTick;
  for (;;) {
    int64_t t = int64_t(uint32_t(now - base_ms_));
    fill(t, budget);
    auto& q = decoder_->pictures();
    while (!q.empty()) {
      MovieFrame& f = q.front();
      bool late = t >= f.pts_ms + f.duration_ms;  // its whole frame time has passed
      if (!late && t < f.pts_ms) break;
      if (late) {
        ++e.movie.frames_dropped;
      } else {
        draw(f);
        changed = true;
        ++e.movie.frames_shown;
      }
      MovieDecoder::release(f);
      q.pop_front();
    }
    push_sound(e, t);
    // The next picture may already be due (after a stall): read on while the budget lasts.
    if (q.empty() && decoder_->has_video() && !decoder_->at_end() && budget > 0) continue;
    if (!(decoder_->at_end() && q.empty() && decoder_->sounds().empty() && t >= decoder_->end_ms())) break;
    // The end: start again when looping (a movie with no length cannot loop), else finished.
    int64_t length = decoder_->end_ms();
    if (!loop || length <= 0 || !decoder_->rewind()) {
      finished_ = true;
      break;
    }
    base_ms_ += uint32_t(length);
    if (budget <= 0) break;
  }
  return changed;
}

void MoviePlayer::present(Engine& e) const {
  MovieRect v;
  if (!has_picture_ || !visible(&v)) return;
  e.platform.present(surface_.view(), v.x, v.y, v.w, v.h);
}

}  // namespace kv
