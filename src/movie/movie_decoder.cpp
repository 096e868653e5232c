/*
 * Decodes a movie with FFmpeg from a byte source that is either a slice of an open file or a
 * memory buffer, served through the read_bytes and seek_bytes callbacks, which share `position_`.
 * `open` builds the container context with a format whitelist, picks one video and one audio
 * stream, discards the rest and opens their decoders. Each `decode_packet` call reads one packet
 * and routes it to its decoder; `receive` then queues pictures with millisecond times, and
 * `add_sound` resamples sound into the sound queue. At the end of the data, `drain` flushes the
 * decoders and the resampler. `convert` scales a queued picture to BGR24, and `rewind` seeks back
 * and clears the queues and clocks for looping.
 */
#include "movie/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace kv {
namespace {

// Size of the AVIO buffer allocated in `open`; the destructor frees it through `io_->buffer`
// rather than through this allocation.
constexpr int kIoBufferSize = 64 * 1024;

// Containers a movie may come in. Playlist and concatenation formats are left out on purpose: they
// name further files or network addresses inside the data, and a movie file must never make the
// engine open anything but itself.
constexpr const char* kContainers =
    "avi,mpeg,mpegts,mpegvideo,m4v,matroska,webm,mov,mp4,ogg,flv,asf,h264,hevc,ivf,nut,dv,rm,wav,mp3";

// Turns a negative FFmpeg code into the reason text that `open` and `open_stream` put into
// `error`.
std::string av_error_text(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// Nested opens (external tracks, references to other files) are refused.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  // Any attempt by the demuxer to open a second resource fails with EPERM, so only the bytes given
  // to `open` are ever read.
  return AVERROR(EPERM);
}

// Rejects zero, negative or unknown sizes as well as large ones: 4096x2304 passes, but 4096x2305
// fails on the pixel count although neither side exceeds 4096.
bool picture_too_large(int w, int h) {
  return w <= 0 || h <= 0 || w > kMovieMaxSide || h > kMovieMaxSide || int64_t(w) * h > kMovieMaxPixels;
}

}  // namespace

// Serves at most the bytes left from `position_`: with a size of 100 and a position of 90, a
// request for 64 gives 10. A file source is re-seeked on each call to `start + position_`, because
// `seek_bytes` moves only `position_` and never the FILE.
int MovieDecoder::read_bytes(void* self, uint8_t* buf, int size) {
  auto* d = static_cast<MovieDecoder*>(self);
  int64_t left = d->bytes_.size - d->position_;
  if (left <= 0 || size <= 0) return AVERROR_EOF;
  size_t want = size_t(std::min<int64_t>(left, size));
  size_t got = 0;
  if (d->bytes_.file) {
    if (std::fseek(d->bytes_.file, long(d->bytes_.start + d->position_), SEEK_SET) != 0) return AVERROR(EIO);
    got = std::fread(buf, 1, want, d->bytes_.file);
  } else {
    std::memcpy(buf, d->bytes_.memory.data() + d->position_, want);
    got = want;
  }
  // A short file (fread returning 0) ends the stream like the true end.
  if (got == 0) return AVERROR_EOF;
  d->position_ += int64_t(got);
  return int(got);
}

// `AVSEEK_SIZE` reports the length without moving, and the force flag is ignored. A target past
// the end is accepted and then reads as EOF in `read_bytes`.
int64_t MovieDecoder::seek_bytes(void* self, int64_t offset, int whence) {
  auto* d = static_cast<MovieDecoder*>(self);
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return d->bytes_.size;
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = d->position_; break;
    case SEEK_END: base = d->bytes_.size; break;
    default: return -1;
  }
  // Refuses targets that would overflow int64 or fall before the first byte.
  if (offset > INT64_MAX - base || base + offset < 0) return -1;
  d->position_ = base + offset;
  return d->position_;
}

std::unique_ptr<MovieDecoder> MovieDecoder::open(MovieBytes bytes, std::string* error) {
  // The log level is process-wide, so it is set once, whatever the number of movies opened.
  static std::once_flag quiet;
  // Damaged movies would otherwise fill the terminal with the decoders' complaints.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });

  std::unique_ptr<MovieDecoder> d(new MovieDecoder());
  d->bytes_ = std::move(bytes);
  // For a file source the caller supplies the size; a buffer's size is its length.
  if (d->bytes_.file == nullptr) d->bytes_.size = int64_t(d->bytes_.memory.size());
  // Each early return goes through `fail`, which drops `d`; the destructor then frees whatever was
  // allocated so far.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<MovieDecoder>();
  };

  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return fail("out of memory");
  d->io_ = avio_alloc_context(buffer, kIoBufferSize, 0, d.get(), &MovieDecoder::read_bytes, nullptr,
                              &MovieDecoder::seek_bytes);
  if (!d->io_) {
    // The buffer is not yet owned by any context here, so it is freed by hand.
    av_free(buffer);
    return fail("out of memory");
  }
  d->format_ = avformat_alloc_context();
  if (!d->format_) return fail("out of memory");
  d->format_->pb = d->io_;
  // With custom IO, `avformat_close_input` leaves `io_` alone; the destructor frees it after
  // closing the format.
  d->format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  d->format_->io_open = refuse_nested_open;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  int r = avformat_open_input(&d->format_, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (r < 0) {
    d->format_ = nullptr;  // freed by the failed open
    return fail(av_error_text(r));
  }
  r = avformat_find_stream_info(d->format_, nullptr);
  if (r < 0) return fail(av_error_text(r));

  // All streams start discarded; `open_stream` re-enables only the ones it opens, so
  // `av_read_frame` skips packets of every other stream.
  for (unsigned i = 0; i < d->format_->nb_streams; ++i) d->format_->streams[i]->discard = AVDISCARD_ALL;
  int video = av_find_best_stream(d->format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // An attached cover picture is not treated as video.
  if (video >= 0 && (d->format_->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC)) video = -1;
  // Passing `video` as the related stream prefers the audio that belongs to the chosen picture
  // stream.
  int audio = av_find_best_stream(d->format_, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
  if (video < 0 && audio < 0) return fail("no picture or sound stream");
  if (video >= 0) {
    const AVCodecParameters* par = d->format_->streams[video]->codecpar;
    // Checked before the decoder exists, so an absurd header never reaches an allocation.
    // A picture size still unknown after the stream was probed is as broken as an absurd one.
    if (picture_too_large(par->width, par->height))
      return fail("picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) + " too large");
    // A video decoder that cannot open fails the whole movie, whereas an audio failure (below)
    // only leaves it silent.
    if (!d->open_stream(video, &d->video_, error)) return nullptr;
    d->video_index_ = video;
    AVRational rate = av_guess_frame_rate(d->format_, d->format_->streams[video], nullptr);
    // Rounded frame period: 25/1 gives 40 ms, and 30000/1001 gives 33 ms; the result is kept
    // within 1..1000.
    if (rate.num > 0 && rate.den > 0) d->frame_ms_ = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);
  }
  if (audio >= 0 && d->open_stream(audio, &d->audio_, nullptr)) d->audio_index_ = audio;
  if (!d->video_ && !d->audio_) return fail("no decoder for the streams");

  // `to_ms` subtracts this, so the first time stamp maps to movie time 0.
  if (d->format_->start_time != AV_NOPTS_VALUE)
    d->start_ms_ = av_rescale(d->format_->start_time, 1000, AV_TIME_BASE);
  d->packet_ = av_packet_alloc();
  d->scratch_ = av_frame_alloc();
  if (!d->packet_ || !d->scratch_) return fail("out of memory");
  return d;
}

bool MovieDecoder::open_stream(int index, AVCodecContext** ctx, std::string* error) {
  AVStream* st = format_->streams[index];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) {
    if (error) *error = "no decoder for " + std::string(avcodec_get_name(st->codecpar->codec_id));
    return false;
  }
  *ctx = avcodec_alloc_context3(codec);
  if (!*ctx) return false;
  // The result is kept, and the decoder is opened only if the parameter copy succeeded.
  int r = avcodec_parameters_to_context(*ctx, st->codecpar);
  (*ctx)->thread_count = 1;  // one core, pictures in order, no decoder threads to pace
  (*ctx)->max_pixels = kMovieMaxPixels;
  (*ctx)->pkt_timebase = st->time_base;
  if (r >= 0) r = avcodec_open2(*ctx, codec, nullptr);
  if (r < 0) {
    if (error) *error = av_error_text(r);
    avcodec_free_context(ctx);
    return false;
  }
  // The stream's packets are read only once its decoder is open.
  st->discard = AVDISCARD_DEFAULT;
  return true;
}

MovieDecoder::~MovieDecoder() {
  for (auto& f : pictures_) release(f);
  sws_freeContext(sws_);
  swr_free(&swr_);
  av_frame_free(&scratch_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  // The format is closed before `io_` is freed, since it reads through `io_`.
  avformat_close_input(&format_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (bytes_.file) std::fclose(bytes_.file);
}

int MovieDecoder::width() const { return video_ ? video_->width : 0; }
int MovieDecoder::height() const { return video_ ? video_->height : 0; }

void MovieDecoder::release(MovieFrame& f) { av_frame_free(&f.frame); }

// Example: with a time base of 1/90000, a time stamp of 180000 and `start_ms_` 0, the result is
// 2000 ms.
int64_t MovieDecoder::to_ms(int64_t ts, int stream) const {
  return av_rescale_q(ts, format_->streams[stream]->time_base, AVRational{1, 1000}) - start_ms_;
}

bool MovieDecoder::decode_packet() {
  if (ended_) return false;
  int r = av_read_frame(format_, packet_);
  // EAGAIN gives no packet but is not the end, so the caller keeps calling.
  if (r == AVERROR(EAGAIN)) return true;
  if (r < 0) {
    // Any other read failure is the end: the decoders are flushed once, and later calls return
    // false at once through `ended_`.
    drain();
    ended_ = true;
    return false;
  }
  AVCodecContext* ctx = packet_->stream_index == video_index_   ? video_
                        : packet_->stream_index == audio_index_ ? audio_
                                                                : nullptr;
  // A packet the decoder refuses (damaged data) is skipped; the next one may decode again.
  if (ctx && avcodec_send_packet(ctx, packet_) >= 0) receive(ctx);
  av_packet_unref(packet_);
  return true;
}

// A null packet puts each decoder into draining mode, so `receive` collects the frames it still
// holds.
void MovieDecoder::drain() {
  for (AVCodecContext* ctx : {video_, audio_}) {
    if (!ctx) continue;
    avcodec_send_packet(ctx, nullptr);
    receive(ctx);
  }
  if (swr_) {
    // What the resampler still holds.
    MovieSound s;
    // Sound left in the resampler is placed right after the last sound queued.
    s.pts_ms = next_audio_ms_;
    if (convert_sound(nullptr, 0, s)) {
      end_ms_ = std::max(end_ms_, s.end_ms());
      sounds_.push_back(std::move(s));
    }
  }
}

void MovieDecoder::receive(AVCodecContext* ctx) {
  for (;;) {
    // Returns when the decoder has no more frames (EAGAIN or end).
    if (avcodec_receive_frame(ctx, scratch_) < 0) return;
    if (ctx == video_) {
      // Frames of an oversized or unknown format are dropped, and decoding carries on.
      if (picture_too_large(scratch_->width, scratch_->height) || scratch_->format < 0) {
        av_frame_unref(scratch_);
        continue;
      }
      MovieFrame f;
      f.frame = av_frame_clone(scratch_);
      av_frame_unref(scratch_);
      if (!f.frame) return;
      int64_t ts = f.frame->best_effort_timestamp;
      // A picture without a time stamp goes right after the previous one; every picture lasts the
      // nominal `frame_ms_`.
      f.pts_ms = ts == AV_NOPTS_VALUE ? next_video_ms_ : to_ms(ts, video_index_);
      f.duration_ms = frame_ms_;
      next_video_ms_ = f.pts_ms + f.duration_ms;
      end_ms_ = std::max(end_ms_, next_video_ms_);
      pictures_.push_back(f);
    } else {
      add_sound(scratch_);
      av_frame_unref(scratch_);
    }
  }
}

void MovieDecoder::add_sound(const AVFrame* f) {
  int channels = f->ch_layout.nb_channels;
  // Implausible rates, channel counts or empty frames are ignored rather than fed to the
  // resampler.
  if (f->sample_rate <= 0 || f->sample_rate > 768000 || channels <= 0 || channels > 64 || f->nb_samples <= 0)
    return;
  // The resampler is rebuilt whenever the input rate, format or channel count changes mid-stream.
  if (!swr_ || swr_rate_ != f->sample_rate || swr_format_ != f->format || swr_channels_ != channels) {
    swr_free(&swr_);
    AVChannelLayout in{};
    // An unspecified layout is replaced by the default layout for its channel count.
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, channels);
    else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) return;
    // Mono is converted as mono and then doubled: a mixing matrix would lower it 3 dB on each side,
    // where a mono sound plays at its full level on both.
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO, stereo = AV_CHANNEL_LAYOUT_STEREO;
    int r = swr_alloc_set_opts2(&swr_, channels == 1 ? &mono : &stereo, AV_SAMPLE_FMT_S16, kMovieAudioRate, &in,
                                AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (r < 0 || swr_init(swr_) < 0) {
      swr_free(&swr_);
      return;
    }
    swr_rate_ = f->sample_rate;
    swr_format_ = f->format;
    swr_channels_ = channels;
    swr_out_channels_ = channels == 1 ? 1 : 2;
  }
  MovieSound s;
  int64_t ts = f->best_effort_timestamp;
  s.pts_ms = ts == AV_NOPTS_VALUE ? next_audio_ms_ : to_ms(ts, audio_index_);
  // `swr_convert` takes const input planes, hence the cast.
  if (!convert_sound(const_cast<const uint8_t**>(f->extended_data), f->nb_samples, s)) return;
  next_audio_ms_ = s.end_ms();
  end_ms_ = std::max(end_ms_, next_audio_ms_);
  sounds_.push_back(std::move(s));
}

bool MovieDecoder::convert_sound(const uint8_t** in, int in_count, MovieSound& s) {
  // An upper bound on the output for `in_count` inputs. The buffer gets two samples per frame even
  // for mono, so the doubling below fits in place.
  int n = swr_get_out_samples(swr_, in_count);
  if (n <= 0) return false;
  const size_t ch = size_t(swr_out_channels_);
  s.samples.resize(size_t(n) * 2);
  auto* out = reinterpret_cast<uint8_t*>(s.samples.data());
  int got = swr_convert(swr_, &out, n, in, in_count);
  if (got <= 0) return false;
  s.samples.resize(size_t(got) * 2);
  if (ch == 1)
    for (size_t i = size_t(got); i-- > 0;) s.samples[i * 2] = s.samples[i * 2 + 1] = s.samples[i];
  return true;
}

void MovieDecoder::convert(const MovieFrame& f, uint8_t* top_row, int stride, int w, int h) {
  const AVFrame* src = f.frame;
  if (!src || w <= 0 || h <= 0) return;
  // A stretched picture is filtered bilinearly, as a video window scales it.
  sws_ = sws_getCachedContext(sws_, src->width, src->height, AVPixelFormat(src->format), w, h, AV_PIX_FMT_BGR24,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) return;
  uint8_t* dst[4] = {top_row, nullptr, nullptr, nullptr};
  int dst_stride[4] = {stride, 0, 0, 0};
  sws_scale(sws_, src->data, src->linesize, 0, src->height, dst, dst_stride);
}

bool MovieDecoder::rewind() {
  int64_t target = format_->start_time == AV_NOPTS_VALUE ? 0 : format_->start_time;
  // Three attempts, in order: a timestamp seek to the start, a backward frame seek, then a byte
  // seek to 0.
  if (avformat_seek_file(format_, -1, INT64_MIN, target, target, 0) < 0 &&
      av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(format_, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) < 0)
    return false;
  // After a successful seek, the decoders are flushed, the queued pictures and sounds are dropped,
  // and the resampler is freed so that `add_sound` rebuilds it. The clocks restart at 0 while
  // `start_ms_` is kept.
  for (AVCodecContext* ctx : {video_, audio_})
    if (ctx) avcodec_flush_buffers(ctx);
  for (auto& f : pictures_) release(f);
  pictures_.clear();
  sounds_.clear();
  if (swr_) swr_free(&swr_);
  next_video_ms_ = next_audio_ms_ = end_ms_ = 0;
  ended_ = false;
  return true;
}

}  // namespace kv
