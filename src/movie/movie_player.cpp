#include "movie/movie_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "sound/sound.h"

namespace kv {
namespace {

// Sound goes to the mixer this far ahead of its time, so the audio device never runs dry between
// two ticks of the engine clock.
constexpr int64_t kSoundLead = 250;
// Decoded pictures kept ahead of their time while the sound is read further on (containers may store
// the sound well after the pictures it goes with): bounded by memory, at least a few.
constexpr int64_t kQueuedPictureBytes = int64_t(128) << 20;
constexpr size_t kMinQueuedPictures = 12;
// Between two updates of the sound's position (a device plays it in blocks) the pictures run on by
// the engine clock for at most this long.
constexpr int64_t kClockSlackMs = 50;
// Sound whose time stamp is off its place in the stream by more than this is moved to its time
// (silence before a late start, an overlap dropped); smaller differences keep the sound continuous.
constexpr int64_t kSoundToleranceFrames = kMovieAudioRate / 100;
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
  int64_t picture_bytes = std::max<int64_t>(int64_t(d.width()) * d.height() * 3 / 2, 1);
  size_t max_pictures = std::max<size_t>(kMinQueuedPictures, size_t(kQueuedPictureBytes / picture_bytes));
  while (!d.at_end() && budget > 0) {
    bool need_picture = d.has_video() && d.pictures().empty();
    bool need_sound = d.has_audio() && (d.sounds().empty() || d.sounds().back().end_ms() < t + kSoundLead);
    if (!need_picture && !need_sound) break;
    if (d.pictures().size() >= max_pictures) break;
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

void MoviePlayer::push_silence_to(Engine& e, int64_t frame) {
  if (frame <= sound_frames_) return;
  sound_movie_voice_silence(e, size_t(frame - sound_frames_), kMovieAudioRate);
  sound_frames_ = frame;
}

void MoviePlayer::push_sound(Engine& e, int64_t t) {
  auto& q = decoder_->sounds();
  auto frame_of = [this](int64_t ms) { return origin_frames_ + ms * kMovieAudioRate / 1000; };
  while (!q.empty() && q.front().pts_ms <= t + kSoundLead) {
    const MovieSound& s = q.front();
    size_t frames = s.samples.size() / 2;
    // Each run of sound goes where its time stamp puts it.
    int64_t at = frame_of(s.pts_ms);
    if (at > sound_frames_ + kSoundToleranceFrames) push_silence_to(e, at);
    size_t skip = 0;
    if (at < sound_frames_ - kSoundToleranceFrames) skip = size_t(std::min<int64_t>(int64_t(frames), sound_frames_ - at));
    if (frames > skip) {
      sound_movie_voice_push(e, s.samples.data() + skip * 2, frames - skip, kMovieAudioRate);
      sound_frames_ += int64_t(frames - skip);
      e.movie.sound_frames_pushed += frames - skip;
      for (int16_t v : s.samples) e.movie.sound_peak = std::max(e.movie.sound_peak, std::abs(int32_t(v)));
    }
    q.pop_front();
  }
  // A sound track that starts later (or pauses) is silent until its next sound, so its clock runs on.
  // When the next sound is not read yet, silence goes only up to now: the sound may still come.
  if (!q.empty()) push_silence_to(e, frame_of(std::min(t + kSoundLead, q.front().pts_ms)));
  else if (!decoder_->at_end()) push_silence_to(e, frame_of(t));
}

int64_t MoviePlayer::clock(Engine& e, uint32_t now) {
  int64_t t = int64_t(uint32_t(now - base_ms_));
  if (!decoder_->has_audio() || !e.sound.audio_open) return t;
  // The sound leads: while it plays, movie time is the time of the sound being heard.
  int64_t played = sound_movie_voice_played_ms(e) - origin_ms_;
  if (played != last_played_) {
    last_played_ = played;
    base_ms_ = now - uint32_t(played);
    return played;
  }
  // The same position as before: the device has not taken more yet, or the sound is paused or over.
  if (sound_movie_voice_queued_ms(e) > 0) return std::min(t, played + kClockSlackMs);
  return t;
}

bool MoviePlayer::advance(Engine& e, uint32_t now) {
  if (paused_ || finished_) return false;
  if (!sound_started_) {
    // The movie's sound starts a voice of its own, so its clock counts from this movie's start; the
    // mixing is brought up to now first, so none of the movie's sound is mixed for time gone by.
    sound_started_ = true;
    e.platform.advance_virtual_audio();
    sound_movie_voice_stop(e);
  }
  bool changed = false;
  int budget = kPacketsPerTick;
  for (;;) {
    int64_t t = clock(e, now);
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
    // The next pass's sound follows on from this one's end.
    origin_ms_ += length;
    origin_frames_ += length * kMovieAudioRate / 1000;
    last_played_ -= length;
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
