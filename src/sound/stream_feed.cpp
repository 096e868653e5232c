#include "sound/stream_feed.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kv::sound {

namespace {
// Frames asked of a source per read: large enough that a slow disk answering each read late still
// keeps ahead of the playing.
constexpr size_t kReadFrames = 4096;

size_t round_up_pow2(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}
}  // namespace

FrameRing::FrameRing(size_t frames) : buf_(round_up_pow2(std::max<size_t>(frames, 64)) * 2) {
  mask_ = buf_.size() / 2 - 1;
}

size_t FrameRing::write(const float* src, size_t count) {
  uint64_t w = write_.load(std::memory_order_relaxed);
  count = std::min(count, capacity() - size_t(w - read_.load(std::memory_order_acquire)));
  size_t done = 0;
  while (done < count) {
    size_t at = size_t((w + done) & mask_);
    size_t n = std::min(count - done, capacity() - at);
    if (src) std::memcpy(&buf_[at * 2], src + done * 2, n * 2 * sizeof(float));
    else std::memset(&buf_[at * 2], 0, n * 2 * sizeof(float));
    done += n;
  }
  write_.store(w + count, std::memory_order_release);
  return count;
}

void FrameRing::peek(size_t count, const float** a, size_t* na, const float** b, size_t* nb) const {
  uint64_t r = read_.load(std::memory_order_relaxed);
  count = std::min(count, size_t(write_.load(std::memory_order_acquire) - r));
  size_t at = size_t(r & mask_);
  *na = std::min(count, capacity() - at);
  *a = &buf_[at * 2];
  *nb = count - *na;
  *b = buf_.data();
}

void FrameRing::drop(size_t count) { read_.fetch_add(count, std::memory_order_release); }

Feed::Feed(std::unique_ptr<Source> s, bool looping, size_t ring_frames)
    : source(std::move(s)), fed(!source), ring(ring_frames), loop(looping) {}

uint64_t Feed::end_position() {
  uint64_t pos = ring.consumed();
  // Restarts already passed are forgotten.
  uint64_t r = mark_read.load(std::memory_order_relaxed), w = mark_write.load(std::memory_order_acquire);
  while (r < w && marks[r % kMarks] <= pos) ++r;
  mark_read.store(r, std::memory_order_release);
  if (!loop.load(std::memory_order_acquire) && r < w) return marks[r % kMarks];
  return ended.load(std::memory_order_acquire) ? end.load(std::memory_order_acquire) : UINT64_MAX;
}

void Feed::fill(size_t want, std::vector<float>& scratch) {
  if (stopped.load(std::memory_order_acquire)) {
    source.reset();
    return;
  }
  if (!source) return;
  if (ended.load(std::memory_order_relaxed)) {
    source.reset();
    return;
  }
  scratch.resize(kReadFrames * 2);
  while (ring.available() < want && ring.space() > 0) {
    size_t n = std::min({kReadFrames, ring.space(), want - ring.available()});
    size_t got = source->read(scratch.data(), n);
    ring.write(scratch.data(), got);
    if (got > 0) restarted_empty = false;
    if (got == n) continue;
    // The source ended: a looping one starts again (noting where), unless the restart gave nothing.
    bool room = mark_write.load(std::memory_order_relaxed) - mark_read.load(std::memory_order_acquire) < kMarks;
    if (loop.load(std::memory_order_acquire) && !restarted_empty && room && source->restart()) {
      uint64_t m = mark_write.load(std::memory_order_relaxed);
      marks[m % kMarks] = ring.written();
      mark_write.store(m + 1, std::memory_order_release);
      restarted_empty = true;
      continue;
    }
    if (loop.load(std::memory_order_acquire) && !restarted_empty && !room) return;  // later, when read on
    end.store(ring.written(), std::memory_order_release);
    ended.store(true, std::memory_order_release);
    source.reset();
    return;
  }
}

Feeder::Feeder(size_t ahead) : ahead_(ahead), thread_([this] { run(); }) {}

Feeder::~Feeder() {
  {
    std::lock_guard g(lock_);
    quit_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void Feeder::add(std::shared_ptr<Feed> feed) {
  {
    std::lock_guard g(lock_);
    feeds_.push_back(std::move(feed));
    woken_ = true;
  }
  cv_.notify_all();
}

void Feeder::wake() {
  // Called from the audio thread: never waits for the lock.
  std::unique_lock g(lock_, std::try_to_lock);
  if (g.owns_lock()) woken_ = true;
  cv_.notify_all();
}

void Feeder::run() {
  std::vector<float> scratch;
  std::vector<std::shared_ptr<Feed>> feeds;
  for (;;) {
    {
      std::unique_lock g(lock_);
      cv_.wait_for(g, std::chrono::milliseconds(5), [this] { return quit_ || woken_; });
      if (quit_) return;
      woken_ = false;
      feeds = feeds_;
    }
    // Sources are read, and stopped or finished ones freed, here: off the audio thread and without
    // holding the list's lock, so registering a new stream never waits for a decode.
    for (auto& f : feeds) f->fill(ahead_, scratch);
    {
      std::lock_guard g(lock_);
      std::erase_if(feeds_, [](const std::shared_ptr<Feed>& f) { return !f->source; });
    }
    feeds.clear();
  }
}

}  // namespace kv::sound
