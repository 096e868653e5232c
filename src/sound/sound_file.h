// Sound decoding through libsndfile (WAV in PCM and ADPCM encodings, OGG Vorbis, FLAC, MP3) over a byte
// range: a loose file, a stored entry read in place inside an archive, or bytes in memory. Sounds
// are turned into the mixer's stereo at its rate with libsamplerate.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sound/mixer.h"

namespace kv::sound {

class SoundFile {
 public:
  // Takes `f` (closed by the sound file); reads bytes base .. base + length. Null when libsndfile
  // does not recognise the bytes as a sound.
  static std::unique_ptr<SoundFile> open_range(std::FILE* f, int64_t base, int64_t length);
  static std::unique_ptr<SoundFile> open_memory(std::string bytes);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  int channels() const { return channels_; }
  int rate() const { return rate_; }
  // Reads up to `count` frames as interleaved stereo floats (mono doubled, further channels dropped).
  size_t read_stereo(float* out, size_t count);
  bool rewind();

  struct Io {
    std::FILE* f = nullptr;
    std::string memory;
    int64_t base = 0, length = 0, pos = 0;
  };

 private:
  SoundFile() = default;
  static std::unique_ptr<SoundFile> open_io(std::unique_ptr<Io> io);
  std::unique_ptr<Io> io_;
  void* sf_ = nullptr;  // SNDFILE*
  int channels_ = 0, rate_ = 0;
  std::vector<float> buf_;
};

// Longest sound decoded whole for a wave channel; longer ones are cut here (an hour of memory for
// one effect would be a corrupt header, not a sound).
constexpr size_t kMaxWholeFrames = size_t(kDefaultRate) * 60 * 15;

// Decodes the whole sound at `rate`; null when nothing could be decoded.
std::shared_ptr<PcmSound> decode_whole(SoundFile& file, int rate);

// A sound decoded while it plays, resampled to the mixer's rate.
std::unique_ptr<Source> make_stream_source(std::unique_ptr<SoundFile> file, int rate);

// A decoded sound played as a stream (the single wave player).
std::unique_ptr<Source> make_pcm_source(std::shared_ptr<const PcmSound> sound);

// Streaming sample-rate conversion of stereo floats.
class Resampler {
 public:
  Resampler(int from, int to);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;
  // Converts `in_frames` (consumed wholly; `end` marks the last input) into `out`; returns the frames
  // written, at most `out_cap`. Input not yet turned into output is kept inside.
  size_t process(const float* in, size_t in_frames, bool end, float* out, size_t out_cap, size_t* used);
  void reset();
  double ratio() const { return ratio_; }
  int from() const { return from_; }

 private:
  void* state_ = nullptr;  // SRC_STATE*
  double ratio_;
  int from_;
};

}  // namespace kv::sound
