/*
 * Writes mixed stereo audio to a 16-bit WAV file through libsndfile. The handle opened by the
 * constructor is used by write and closed by the destructor. A failed open leaves it null, so
 * later writes do nothing.
 */
#include "sound/audio_out_file.h"

#include <sndfile.h>

#include <cstdio>

namespace kv::sound {

AudioOutFile::AudioOutFile(const std::string& path, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  sf_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf_) std::fprintf(stderr, "kalvoret: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
}

AudioOutFile::~AudioOutFile() {
  if (sf_) sf_close(static_cast<SNDFILE*>(sf_));
}

void AudioOutFile::write(const int16_t* frames, size_t count) {
  if (sf_) sf_writef_short(static_cast<SNDFILE*>(sf_), frames, sf_count_t(count));
}

}  // namespace kv::sound
