/*
 * Decodes sound bytes with libsndfile through virtual I/O callbacks over an `Io` window, which is
 * either a byte range of an open FILE (starting at `base`) or a string in memory, with `pos`
 * relative to the window's start. `SoundFile` yields interleaved stereo floats that two consumers
 * read. `StreamSource` pulls 1024-frame chunks as the sound plays and passes them through a
 * `Resampler` when the file's rate differs from the mixer's. `decode_whole` reads up to
 * `kMaxWholeFrames`, converts the rate in one `src_simple` pass and stores the result for
 * `PcmSource` to replay.
 */
#include "sound/sound_file.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace kv::sound {

namespace {

using Io = SoundFile::Io;

sf_count_t io_length(void* user) { return static_cast<Io*>(user)->length; }

sf_count_t io_seek(sf_count_t offset, int whence, void* user) {
  Io* io = static_cast<Io*>(user);
  // SEEK_END offsets count from the window's length: on a 100-byte range, offset -10 gives 90.
  // Targets outside 0..length return -1 and leave `pos` unchanged.
  int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? io->pos + offset : io->length + offset;
  if (to < 0 || to > io->length) return -1;
  io->pos = to;
  return to;
}

sf_count_t io_read(void* ptr, sf_count_t count, void* user) {
  Io* io = static_cast<Io*>(user);
  if (count <= 0 || io->pos >= io->length) return 0;
  int64_t n = std::min<int64_t>(count, io->length - io->pos);
  if (io->f) {
    // The position is set from base + pos on every read, so the window holds even if the FILE was
    // moved in between. A short fread lowers `n`, and `pos` then advances only by the bytes
    // actually read.
    if (std::fseek(io->f, long(io->base + io->pos), SEEK_SET) != 0) return 0;
    n = int64_t(std::fread(ptr, 1, size_t(n), io->f));
  } else {
    std::memcpy(ptr, io->memory.data() + io->pos, size_t(n));
  }
  io->pos += n;
  return n;
}

// Files are opened in SFM_READ only, so writing reports zero bytes.
sf_count_t io_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t io_tell(void* user) { return static_cast<Io*>(user)->pos; }

SF_VIRTUAL_IO kVirtualIo = {io_length, io_seek, io_read, io_write, io_tell};

constexpr size_t kChunkFrames = 1024;

// A sound file decoded while it plays.
class StreamSource final : public Source {
 public:
  StreamSource(std::unique_ptr<SoundFile> file, int rate)
      : file_(std::move(file)), in_(kChunkFrames * 2) {
    // Without a resampler, `read` hands the decoder's frames straight to the mixer.
    if (file_->rate() != rate) resampler_ = std::make_unique<Resampler>(file_->rate(), rate);
  }

  size_t read(float* out, size_t count) override {
    if (!resampler_) return file_->read_stereo(out, count);
    size_t produced = 0;
    while (produced < count) {
      // The next chunk is read only once the previous one is fully consumed. A chunk shorter than
      // kChunkFrames sets `eof_`, which tells the resampler to flush its remaining output.
      if (in_avail_ == 0 && !eof_) {
        in_pos_ = 0;
        in_avail_ = file_->read_stereo(in_.data(), kChunkFrames);
        if (in_avail_ < kChunkFrames) eof_ = true;
      }
      size_t used = 0;
      size_t got = resampler_->process(in_.data() + in_pos_ * 2, in_avail_, eof_, out + produced * 2,
                                       count - produced, &used);
      in_pos_ += used;
      in_avail_ -= used;
      produced += got;
      // Once the input is exhausted and nothing more comes out, the loop stops and returns fewer
      // frames than asked, which marks the end of the sound.
      if (got == 0 && used == 0 && eof_) break;  // drained
    }
    return produced;
  }

  bool restart() override {
    if (!file_->rewind()) return false;
    if (resampler_) resampler_->reset();
    eof_ = false;
    in_avail_ = in_pos_ = 0;
    return true;
  }

 private:
  std::unique_ptr<SoundFile> file_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<float> in_;
  size_t in_pos_ = 0, in_avail_ = 0;
  bool eof_ = false;
};

class PcmSource final : public Source {
 public:
  explicit PcmSource(std::shared_ptr<const PcmSound> s) : sound_(std::move(s)) {}
  size_t read(float* out, size_t count) override {
    // The frame count is clamped to what remains, so a read at the end returns 0.
    size_t n = std::min(count, sound_->frames() - pos_);
    const int16_t* src = sound_->samples.data() + pos_ * 2;
    for (size_t i = 0; i < n * 2; ++i) out[i] = float(src[i]) * (1.0f / 32768.0f);
    pos_ += n;
    return n;
  }
  bool restart() override {
    pos_ = 0;
    // An empty sound reports that it cannot restart, so a looping feed does not restart it again
    // and again.
    return sound_->frames() > 0;
  }

 private:
  std::shared_ptr<const PcmSound> sound_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<SoundFile> SoundFile::open_io(std::unique_ptr<Io> io) {
  SF_INFO info{};
  // The `Io` object is heap-allocated, so moving the unique_ptr into `io_` later keeps the address
  // that libsndfile holds valid.
  SNDFILE* sf = sf_open_virtual(&kVirtualIo, SFM_READ, &info, io.get());
  if (!sf) {
    // The FILE is owned from this point on and is closed on every failure path.
    if (io->f) std::fclose(io->f);
    return nullptr;
  }
  // Rates outside what any sound uses are a damaged header; refusing them keeps the resampler sane.
  if (info.channels < 1 || info.channels > 64 || info.samplerate < 1000 || info.samplerate > 384000) {
    sf_close(sf);
    if (io->f) std::fclose(io->f);
    return nullptr;
  }
  std::unique_ptr<SoundFile> f(new SoundFile());
  f->io_ = std::move(io);
  f->sf_ = sf;
  f->channels_ = info.channels;
  f->rate_ = info.samplerate;
  return f;
}

std::unique_ptr<SoundFile> SoundFile::open_range(std::FILE* file, int64_t base, int64_t length) {
  auto io = std::make_unique<Io>();
  io->f = file;
  io->base = base;
  io->length = length;
  return open_io(std::move(io));
}

std::unique_ptr<SoundFile> SoundFile::open_memory(std::string bytes) {
  auto io = std::make_unique<Io>();
  io->length = int64_t(bytes.size());
  io->memory = std::move(bytes);
  return open_io(std::move(io));
}

SoundFile::~SoundFile() {
  if (sf_) sf_close(static_cast<SNDFILE*>(sf_));
  if (io_ && io_->f) std::fclose(io_->f);
}

size_t SoundFile::read_stereo(float* out, size_t count) {
  auto* sf = static_cast<SNDFILE*>(sf_);
  // Stereo decodes directly into `out`. Other channel counts go through `buf_`, sized count ×
  // channels.
  if (channels_ == 2) {
    sf_count_t n = sf_readf_float(sf, out, sf_count_t(count));
    return n > 0 ? size_t(n) : 0;
  }
  buf_.resize(count * size_t(channels_));
  sf_count_t n = sf_readf_float(sf, buf_.data(), sf_count_t(count));
  if (n <= 0) return 0;
  for (sf_count_t i = 0; i < n; ++i) {
    const float* f = buf_.data() + size_t(i) * size_t(channels_);
    out[i * 2] = f[0];
    // Mono is copied to both sides. With three or more channels only the first two are kept.
    out[i * 2 + 1] = channels_ == 1 ? f[0] : f[1];
  }
  return size_t(n);
}

bool SoundFile::rewind() { return sf_seek(static_cast<SNDFILE*>(sf_), 0, SEEK_SET) == 0; }

// If `src_new` fails, `state_` stays null and `process` then consumes its input without producing
// output.
Resampler::Resampler(int from, int to) : ratio_(double(to) / double(from)), from_(from) {
  int err = 0;
  state_ = src_new(SRC_SINC_FASTEST, 2, &err);
}

Resampler::~Resampler() {
  if (state_) src_delete(static_cast<SRC_STATE*>(state_));
}

void Resampler::reset() {
  if (state_) src_reset(static_cast<SRC_STATE*>(state_));
}

size_t Resampler::process(const float* in, size_t in_frames, bool end, float* out, size_t out_cap, size_t* used) {
  *used = 0;
  if (!state_) {
    *used = in_frames;
    return 0;
  }
  SRC_DATA d{};
  d.data_in = in;
  d.input_frames = long(in_frames);
  d.data_out = out;
  d.output_frames = long(out_cap);
  d.end_of_input = end ? 1 : 0;
  d.src_ratio = ratio_;
  // On an error all input is reported as used, so the caller cannot loop forever on the same
  // frames.
  if (src_process(static_cast<SRC_STATE*>(state_), &d) != 0) {
    *used = in_frames;
    return 0;
  }
  *used = size_t(d.input_frames_used);
  return size_t(d.output_frames_gen);
}

std::shared_ptr<PcmSound> decode_whole(SoundFile& file, int rate) {
  std::vector<float> all;
  std::vector<float> chunk(kChunkFrames * 2);
  size_t frames = 0;
  while (frames < kMaxWholeFrames) {
    // The last read is shortened so the total never exceeds kMaxWholeFrames.
    size_t n = file.read_stereo(chunk.data(), std::min(kChunkFrames, kMaxWholeFrames - frames));
    if (n == 0) break;
    all.insert(all.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n * 2));
    frames += n;
  }
  if (frames == 0) return nullptr;
  auto pcm = std::make_shared<PcmSound>();
  if (file.rate() != rate) {
    double ratio = double(rate) / double(file.rate());
    // The output is sized from the ratio plus 64 frames of margin. For example, 22050 frames going
    // from 22050 Hz to 44100 Hz gives ratio 2 and room for (44100 + 64) × 2 floats.
    std::vector<float> out((size_t(double(frames) * ratio) + 64) * 2);
    SRC_DATA d{};
    d.data_in = all.data();
    d.input_frames = long(frames);
    d.data_out = out.data();
    d.output_frames = long(out.size() / 2);
    d.src_ratio = ratio;
    if (src_simple(&d, SRC_SINC_FASTEST, 2) != 0) return nullptr;
    // The buffer is trimmed to the frames actually generated.
    out.resize(size_t(d.output_frames_gen) * 2);
    all.swap(out);
  }
  pcm->samples.resize(all.size());
  store_pcm(pcm->samples.data(), all.data(), all.size());
  return pcm;
}

std::unique_ptr<Source> make_stream_source(std::unique_ptr<SoundFile> file, int rate) {
  return std::make_unique<StreamSource>(std::move(file), rate);
}

std::unique_ptr<Source> make_pcm_source(std::shared_ptr<const PcmSound> sound) {
  return std::make_unique<PcmSource>(std::move(sound));
}

}  // namespace kv::sound
