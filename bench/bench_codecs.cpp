// Codec speed on picture data: LZSS decoding, and the previous decoder, against zlib's inflate of the
// same bytes; SPB decoding of an 800 x 600 picture against inflating it; JPEG decoding through the
// loader's decoder against libjpeg-turbo alone; and archive index lookups.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "engine/engine.h"
#include "app/startup.h"
#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "archive/lzss.h"
#include "archive/spb.h"
#include "graphics/bmp_file.h"
#include "graphics/image_decode.h"
#include "../tests/support/jpeg_maker.h"
#include "../tests/archive/lzss_reference.h"

namespace {

// A picture with smooth gradients, flat areas and some noise, like a game background.
kv::Surface scene(int w, int h) {
  // The surface is created at 24 bits, so each pixel takes three bytes, which is why pixels are
  // addressed as `x * 3` below.
  kv::Surface s;
  s.create_blank(w, h, 24);
  // A fixed seed makes every run build the same picture, so encoded sizes and timings compare
  // between runs.
  std::mt19937 rng(1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      // Flat 100 x 100 blocks lie on diagonals: block (0, 0) is flat, (1, 0) is not, and (1, 2) is
      // flat because 1 + 2 = 3.
      bool flat = (x / 100 + y / 100) % 3 == 0;
      uint8_t noise = uint8_t(rng() % 6);
      // The gradients stay within a byte: at x = 799, 799 / 4 = 199 plus at most 5 of noise is
      // 204; the third channel peaks at 1398 / 6 = 233, plus 5 is 238.
      p[0] = flat ? 40 : uint8_t(x / 4 + noise);
      p[1] = flat ? 90 : uint8_t(y / 3 + noise);
      p[2] = flat ? 160 : uint8_t((x + y) / 6 + noise);
    }
  return s;
}

const kv::Surface& picture() {
  // The picture is built on the first call and then shared by every benchmark here; each benchmark
  // calls it before its timed loop.
  static kv::Surface s = scene(800, 600);
  return s;
}

const std::string& bmp_bytes() {
  static std::string b = kv::encode_bmp(picture());
  return b;
}

std::string deflate_bytes(const std::string& in) {
  // `compressBound` gives the worst-case compressed size; `compress2` then overwrites `n` with the
  // real size, and the string is cut to it.
  uLongf n = compressBound(uLong(in.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), uLong(in.size()), 6);
  out.resize(n);
  return out;
}

void BM_LzssDecode(benchmark::State& st) {
  const std::string enc = kv::lzss_encode(bmp_bytes());
  std::string out(bmp_bytes().size() + 20, '\0');
  for (auto _ : st) {
    size_t n = kv::lzss_decode(reinterpret_cast<const uint8_t*>(enc.data()), enc.size(),
                               reinterpret_cast<uint8_t*>(out.data()), out.size());
    benchmark::DoNotOptimize(n);
  }
  // Only the decoded BMP's size is counted, so this rate compares directly with the reference
  // decoder and zlib, which decode the same bitmap.
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bmp_bytes().size()));
}
BENCHMARK(BM_LzssDecode);

// The previous decoder (byte-by-byte overlapping copies, checks per byte), for comparison.
void BM_LzssDecodeReference(benchmark::State& st) {
  const std::string enc = kv::lzss_encode(bmp_bytes());
  std::string out(bmp_bytes().size() + 20, '\0');
  for (auto _ : st) {
    size_t n = kv::reference::lzss_decode_reference(reinterpret_cast<const uint8_t*>(enc.data()), enc.size(),
                                                    reinterpret_cast<uint8_t*>(out.data()), out.size());
    benchmark::DoNotOptimize(n);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bmp_bytes().size()));
}
BENCHMARK(BM_LzssDecodeReference);

void BM_ZlibInflate(benchmark::State& st) {
  const std::string enc = deflate_bytes(bmp_bytes());
  std::string out(bmp_bytes().size(), '\0');
  for (auto _ : st) {
    // `uncompress` overwrites `n` with the bytes it produced, so the capacity is reset on each
    // pass.
    uLongf n = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(enc.data()), uLong(enc.size()));
    benchmark::DoNotOptimize(n);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bmp_bytes().size()));
}
BENCHMARK(BM_ZlibInflate);

void BM_SpbDecode800x600(benchmark::State& st) {
  const std::string enc = kv::spb_encode(picture());
  kv::Surface s;
  for (auto _ : st) {
    kv::spb_decode(reinterpret_cast<const uint8_t*>(enc.data()), enc.size(), s);
    benchmark::DoNotOptimize(s.pixels.data());
  }
  // Throughput counts the decoded picture's pixel bytes, 800 * 600 * 3.
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(picture().pixels.size()));
}
BENCHMARK(BM_SpbDecode800x600);

// The picture is encoded at quality 90; each JPEG benchmark encodes it once before its loop, so
// both decode identical bytes.
std::string jpeg_bytes() { return kv::test::encode_jpeg(picture(), 90); }

void BM_JpegDecodeLoader(benchmark::State& st) {
  const std::string j = jpeg_bytes();
  kv::Surface s;
  for (auto _ : st) {
    kv::decode_jpeg(reinterpret_cast<const uint8_t*>(j.data()), j.size(), s);
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_JpegDecodeLoader);

void BM_JpegDecodeLibjpegAlone(benchmark::State& st) {
  const std::string j = jpeg_bytes();
  std::vector<uint8_t> buf(800 * 600 * 3);
  for (auto _ : st) {
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(j.data()), j.size());
    jpeg_read_header(&c, TRUE);
    // The libjpeg-turbo extension colour space makes the decoder write blue, green, red bytes
    // directly.
    c.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      // Each row is 2400 bytes (800 pixels * 3), and one scanline is read per call.
      JSAMPROW row = buf.data() + size_t(c.output_scanline) * 2400;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_JpegDecodeLibjpegAlone);

void BM_ArchiveIndexLookup(benchmark::State& st) {
  char templ[] = "/tmp/kvbench-XXXXXX";
  std::string dir = mkdtemp(templ);
  std::vector<kv::ArchiveInput> entries;
  // Names are stored lower-case with a backslash, while the lookups below spell them with
  // upper-case letters and forward slashes.
  for (int i = 0; i < 5000; ++i) entries.push_back({"bmp\\chara" + std::to_string(i) + ".bmp", 0, "x"});
  std::string a = *kv::build_archive(entries);
  FILE* f = std::fopen((dir + "/arc.kva").c_str(), "wb");
  std::fwrite(a.data(), 1, a.size(), f);
  std::fclose(f);
  kv::Options o;
  o.headless = true;
  o.single_instance = false;
  kv::Engine e(kv::platform::make_headless_platform(), o);
  kv::prepare_folders(e, dir);
  // The archive is enabled before the index is built.
  e.archive.enabled = true;
  kv::build_archive_index(e);
  int i = 0;
  for (auto _ : st) {
    // `i++ % 5000` cycles through every stored name; for example, i = 5001 looks up
    // "BMP/Chara1.bmp".
    auto r = kv::archive_lookup(e, "BMP/Chara" + std::to_string(i++ % 5000) + ".bmp");
    benchmark::DoNotOptimize(r);
  }
  std::remove((dir + "/arc.kva").c_str());
  kv::exit_sequence(e);
  // The archive file is deleted first because `std::remove` only deletes a folder that is empty.
  std::remove(dir.c_str());
}
BENCHMARK(BM_ArchiveIndexLookup);

}  // namespace
