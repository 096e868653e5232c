// Sound files from untrusted bytes: libsndfile's headers of every format the engine plays (WAV in its
// encodings, OGG Vorbis, FLAC, MP3), then the whole decode and resampling a wave channel does, and a
// stretch of streamed decoding as music plays it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (auto f = kv::sound::SoundFile::open_memory(bytes)) (void)kv::sound::decode_whole(*f, 44100);
  if (auto f = kv::sound::SoundFile::open_memory(bytes)) {
    auto src = kv::sound::make_stream_source(std::move(f), 48000);
    std::vector<float> buf(2 * 1024);
    for (int i = 0; i < 8 && src->read(buf.data(), 1024) == 1024; ++i) {
    }
    src->restart();
  }
  return 0;
}
