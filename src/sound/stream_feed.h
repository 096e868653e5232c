// A stream's decoded sound on its way to the mixer: a ring of stereo float frames with one writer and
// one reader, and the feeder that keeps the rings of playing streams filled ahead of the mixing.
//
// The writer is the feeder thread (or, when the mixer renders on the engine's own thread, the
// renderer just before it mixes), or the engine thread itself for voices fed by a caller (the movie
// sound, a speech voice). The reader is the mixer. Positions count frames since the ring was made,
// so a restart of a looping sound or the end of a sound is a position in the same count.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/source.h"

namespace kv::sound {

class FrameRing {
 public:
  // Room for at least `frames` frames.
  explicit FrameRing(size_t frames);
  size_t capacity() const { return mask_ + 1; }
  uint64_t written() const { return write_.load(std::memory_order_acquire); }
  uint64_t consumed() const { return read_.load(std::memory_order_acquire); }
  size_t available() const { return size_t(written() - consumed()); }
  size_t space() const { return capacity() - available(); }
  // Writer side: copies (or, with null `src`, zeroes) up to `count` frames; returns how many fitted.
  size_t write(const float* src, size_t count);
  // Reader side: the frames from the read position on, in at most two pieces.
  void peek(size_t count, const float** a, size_t* na, const float** b, size_t* nb) const;
  void drop(size_t count);

 private:
  std::vector<float> buf_;
  size_t mask_;
  std::atomic<uint64_t> write_{0}, read_{0};
};

// One playing stream's sound: its source (touched only by whoever writes the ring) and the ring.
struct Feed {
  explicit Feed(std::unique_ptr<Source> s, bool looping, size_t ring_frames);

  std::unique_ptr<Source> source;
  const bool fed;  // written by a caller, not read from a source
  FrameRing ring;
  std::atomic<bool> loop;
  // The source gave its last frame; `end` is then the ring position where the sound ends.
  std::atomic<bool> ended{false};
  std::atomic<uint64_t> end{0};
  // The mixer no longer wants more: the writer frees the source and stops filling.
  std::atomic<bool> stopped{false};
  // Ring positions where a looping sound started again, oldest first (so a loop switched off after
  // the sound was read ahead still ends at the end of the pass that plays).
  static constexpr size_t kMarks = 64;
  std::atomic<uint64_t> mark_write{0}, mark_read{0};
  uint64_t marks[kMarks] = {};
  bool restarted_empty = false;  // writer side: a restart that has given no frame yet

  // Reader side: the position where the sound ends as far as known now (UINT64_MAX: not yet).
  uint64_t end_position();
  // Writer side: reads the source until the ring holds `want` frames ahead, the ring is full, or the
  // sound ended. `scratch` is the writer's own buffer. Frees the source once stopped.
  void fill(size_t want, std::vector<float>& scratch);
};

// The feeder thread: fills every registered feed's ring ahead while it plays, frees stopped sources.
class Feeder {
 public:
  // `ahead`: frames kept ready in each ring.
  explicit Feeder(size_t ahead);
  ~Feeder();
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;
  void add(std::shared_ptr<Feed> feed);
  // Asks for a pass now (the mixer calls it when a ring ran low).
  void wake();

 private:
  void run();
  size_t ahead_;
  std::mutex lock_;
  std::condition_variable cv_;
  std::vector<std::shared_ptr<Feed>> feeds_;
  bool quit_ = false, woken_ = false;
  std::thread thread_;
};

}  // namespace kv::sound
