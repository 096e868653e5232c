// `--audio-out`: a WAV file (16-bit stereo at the mixer's rate) receiving every frame mixed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::sound {

class AudioOutFile {
 public:
  // Prints one line on stderr when the file cannot be created; writes then do nothing.
  AudioOutFile(const std::string& path, int rate);
  ~AudioOutFile();
  AudioOutFile(const AudioOutFile&) = delete;
  AudioOutFile& operator=(const AudioOutFile&) = delete;
  void write(const int16_t* frames, size_t count);
  bool ok() const { return sf_ != nullptr; }

 private:
  void* sf_ = nullptr;  // SNDFILE*
};

}  // namespace kv::sound
