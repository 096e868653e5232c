// A movie file decoded with FFmpeg: the container is read through our own byte source (a loose file or
// a stored slice of an archive), the first video and audio streams are decoded, pictures are converted
// to the engine's 24-bit BGR bottom-up layout and sound to 16-bit stereo at the mixer's rate. The
// decoder knows nothing of the engine clock; the player decides when each unit is due.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;
struct AVIOContext;

namespace kv {

// Pictures beyond these bounds are refused before any decoder allocates for them: no game movie comes
// near them, and a header claiming more is broken or hostile.
constexpr int kMovieMaxSide = 4096;
constexpr int64_t kMovieMaxPixels = int64_t(4096) * 2304;
// The rate of the sound handed to the mixer.
constexpr int32_t kMovieAudioRate = 44100;

// Where the container's bytes come from: `size` bytes of `file` starting at `start`; or a buffer.
struct MovieBytes {
  std::FILE* file = nullptr;  // owned: closed with the decoder
  int64_t start = 0;
  int64_t size = 0;
  std::string memory;  // used when `file` is null
};

// One decoded picture waiting for its time.
struct MovieFrame {
  AVFrame* frame = nullptr;  // owned
  int64_t pts_ms = 0;
  int64_t duration_ms = 0;
};

// A run of converted sound: interleaved 16-bit stereo frames at kMovieAudioRate.
struct MovieSound {
  int64_t pts_ms = 0;
  std::vector<int16_t> samples;
  int64_t end_ms() const { return pts_ms + int64_t(samples.size() / 2) * 1000 / kMovieAudioRate; }
};

class MovieDecoder {
 public:
  // Opens the container and the decoders; nullptr with a reason in `error` when the bytes are not a
  // movie this build can play or claim an oversized picture.
  static std::unique_ptr<MovieDecoder> open(MovieBytes bytes, std::string* error);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  bool has_video() const { return video_ != nullptr; }
  bool has_audio() const { return audio_ != nullptr; }
  int width() const;
  int height() const;

  // Reads and decodes one packet, adding what it gives to the queues. False at the end of the data (a
  // read error, a truncated file and the true end all end the movie the same way).
  bool decode_packet();
  bool at_end() const { return ended_; }

  std::deque<MovieFrame>& pictures() { return pictures_; }
  std::deque<MovieSound>& sounds() { return sounds_; }
  // Frees a picture taken from the queue.
  static void release(MovieFrame& f);

  // Converts a picture into a w x h area of a 24-bit BGR surface whose top row is `top_row` and whose
  // rows are `stride` bytes apart (negative for a bottom-up surface), stretching it to fit.
  void convert(const MovieFrame& f, uint8_t* top_row, int stride, int w, int h);

  // Back to the first frame, for looping. False when the container cannot seek.
  bool rewind();
  // The end of the last picture or sound decoded so far, in movie time.
  int64_t end_ms() const { return end_ms_; }

 private:
  MovieDecoder() = default;
  bool open_stream(int index, AVCodecContext** ctx, std::string* error);
  void receive(AVCodecContext* ctx);
  void add_sound(const AVFrame* f);
  // Runs the resampler over `in_count` input samples (none: what it still holds) into `s` as stereo.
  bool convert_sound(const uint8_t** in, int in_count, MovieSound& s);
  void drain();
  int64_t to_ms(int64_t ts, int stream) const;

  MovieBytes bytes_;
  int64_t position_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int video_index_ = -1, audio_index_ = -1;
  int64_t frame_ms_ = 40;  // nominal picture duration from the stream's frame rate
  AVPacket* packet_ = nullptr;
  AVFrame* scratch_ = nullptr;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  int swr_rate_ = 0, swr_format_ = -1, swr_channels_ = 0;  // what the resampler was set up for
  int swr_out_channels_ = 2;                                // 1: mono out, doubled afterwards
  int64_t start_ms_ = 0;  // the container's first time stamp: movie time 0
  int64_t next_video_ms_ = 0;  // where a picture without a time stamp goes
  int64_t next_audio_ms_ = 0;
  int64_t end_ms_ = 0;
  bool ended_ = false;
  std::deque<MovieFrame> pictures_;
  std::deque<MovieSound> sounds_;

  static int read_bytes(void* self, uint8_t* buf, int size);
  static int64_t seek_bytes(void* self, int64_t offset, int whence);
};

}  // namespace kv
