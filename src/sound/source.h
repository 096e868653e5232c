// What the mixer plays: whole decoded sounds (the wave channels) and sources produced while they play
// (the streams).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::sound {

// A whole sound decoded into memory: interleaved stereo 16-bit frames at the mixer's rate.
struct PcmSound {
  std::vector<int16_t> samples;
  size_t frames() const { return samples.size() / 2; }
};

// A sound produced while it plays: interleaved stereo float frames (full scale 1.0) at the mixer's rate.
class Source {
 public:
  virtual ~Source() = default;
  // Writes up to `count` frames; fewer means the sound has ended.
  virtual size_t read(float* out, size_t count) = 0;
  // Starts again from the beginning (for looping); false when it cannot.
  virtual bool restart() = 0;
};

}  // namespace kv::sound
