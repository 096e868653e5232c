// LZSS and SPB decoding: hand-made streams for the rules that matter and round trips through the
// encoders the archive writer uses.
#include <gtest/gtest.h>

#include <random>

#include "archive/lzss.h"
#include "archive/spb.h"
#include "archive/resource_fixture.h"

namespace kv::test {
namespace {

// Packs a string of '0'/'1' characters (spaces ignored) into bytes, most significant bit first.
std::string bits(const std::string& s) {
  std::string out;
  int n = 0;
  uint8_t cur = 0;
  for (char c : s) {
    if (c != '0' && c != '1') continue;
    cur = uint8_t(cur << 1 | (c == '1'));
    if (++n == 8) {
      out += char(cur);
      n = 0;
      cur = 0;
    }
  }
  if (n) out += char(cur << (8 - n));
  return out;
}

std::string lzss(const std::string& in, size_t cap = 1000) {
  std::string out(cap, '\0');
  size_t n = lzss_decode(reinterpret_cast<const uint8_t*>(in.data()), in.size(),
                         reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(n);
  return out;
}

TEST(Lzss, HandMadeStreams) {
  struct Case {
    const char* what;
    std::string stream;
    std::string expected;
  } cases[] = {
      {"match at position 0, length code 0: two spaces", bits("0 00000000 0000"), "  "},
      {"match at 238, length code 2 reads bytes it writes", bits("0 11101110 0010"), "    "},
      {"literal", bits("1 01000001"), "A"},
      {"literals then an overlapping match repeat them",
       // 'a' goes to ring 239, 'b' to 240; a copy from 239 of length 5 reads its own output.
       bits("1 01100001 1 01100010 0 11101111 0011"), "abababa"},
      {"trailing bits short of a token produce nothing", bits("1 01000001 0 1110"), "A"},
      {"a literal cut short produces nothing", bits("1 0100"), ""},
      {"empty input", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lzss(c.stream), c.expected) << c.what;
}

TEST(Lzss, OutputStopsAtCapacity) {
  // 100 copies of 17 spaces, decoded into room for 30 bytes.
  std::string s;
  for (int i = 0; i < 100; ++i) s += "0 00000000 1111 ";
  std::string out = lzss(bits(s), 30);
  EXPECT_EQ(out, std::string(30, ' '));
}

TEST(Lzss, RoundTripsThroughTheEncoder) {
  std::mt19937 rng(7);
  std::vector<std::string> inputs = {"", "x", std::string(5000, 'q'), pattern_bmp(97, 31)};
  std::string noisy;
  for (int i = 0; i < 20000; ++i) noisy += char(rng() % 4 == 0 ? rng() : 'a' + (i % 13));
  inputs.push_back(noisy);
  for (const std::string& in : inputs) {
    std::string enc = lzss_encode(in);
    EXPECT_EQ(lzss(enc, in.size() + 20), in) << in.size();
    // Decoding to a file gives the same bytes.
    std::FILE* src = std::tmpfile();
    std::FILE* dst = std::tmpfile();
    std::fwrite(enc.data(), 1, enc.size(), src);
    std::rewind(src);
    ASSERT_TRUE(lzss_decode_to_file(src, uint32_t(enc.size()), dst));
    std::string back(size_t(std::ftell(dst)), '\0');
    std::rewind(dst);
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), dst), back.size());
    EXPECT_EQ(back, in);
    std::fclose(src);
    std::fclose(dst);
  }
}

TEST(Lzss, FileDecodingStopsAtStoredSize) {
  // Two literals, but the stored size covers only the first token's bytes.
  std::string enc = bits("1 01000001 1 01000010");
  std::FILE* src = std::tmpfile();
  std::FILE* dst = std::tmpfile();
  std::fwrite(enc.data(), 1, enc.size(), src);
  std::rewind(src);
  ASSERT_TRUE(lzss_decode_to_file(src, 2, dst));
  EXPECT_EQ(std::ftell(dst), 1);
  std::fclose(src);
  std::fclose(dst);
}

Surface spb(const std::string& s) {
  Surface out;
  spb_decode(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out);
  return out;
}

TEST(Spb, FlatPlanesAndDeltaWidths) {
  // 2 x 2 picture. Blue: 10 then all k = 0 (flat). Green: 100 then n = 1 with deltas 0,1,1,1
  // (visiting (1,0), (1,1), (0,1), past the end). Red: 50 then n = 2 with codes 0..3 = 0, +1, -1, +2.
  std::string s = bits("0000000000000010 0000000000000010"
                       "00001010 000"
                       "01100100 111 0 0 1 1 1"
                       "00110010 111 1 00 01 10 11");
  Surface out = spb(s);
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(bgr_at(out, 0, 0), 0x0A6432u);
  EXPECT_EQ(bgr_at(out, 1, 0), 0x0A6432u);   // green +0, red +0
  EXPECT_EQ(bgr_at(out, 1, 1), 0x0A6533u);   // green +1, red +1
  EXPECT_EQ(bgr_at(out, 0, 1), 0x0A6632u);   // green +1, red -1
}

TEST(Spb, OnePixelWideWritesNothingOutsideTheRow) {
  // 1 x 3 picture: the walk's first position (1, 0) does not exist and its value is dropped.
  // Each plane: first value 1, then one group of width 8: 255 (dropped), 2, 3, one past the end.
  std::string plane = "00000001 110 11111111 00000010 00000011 00000000";
  std::string s = bits("0000000000000001 0000000000000011" + plane + plane + plane);
  Surface out = spb(s);
  ASSERT_EQ(out.width, 1);
  ASSERT_EQ(out.height, 3);
  EXPECT_EQ(bgr_at(out, 0, 0), 0x010101u);
  EXPECT_EQ(bgr_at(out, 0, 1), 0x020202u);
  EXPECT_EQ(bgr_at(out, 0, 2), 0x030303u);
}

TEST(Spb, TruncatedStreamReadsOnes) {
  // Only the header: every later bit is 1, so each plane starts at 255 and the groups (k = 7, b = 1:
  // n = 2, u = 3: +2) keep adding 2.
  Surface out = spb(bits("0000000000000011 0000000000000001"));
  ASSERT_EQ(out.width, 3);
  EXPECT_EQ(bgr_at(out, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(bgr_at(out, 1, 0), 0x010101u);
  EXPECT_EQ(bgr_at(out, 2, 0), 0x030303u);
}

// The stored bytes bound the picture: a flat picture, the most compact there is, still decodes, while a
// header claiming more pixels than its data can hold is refused before anything is allocated.
TEST(Spb, PictureSizeIsBoundedByTheStoredBytes) {
  Surface flat;
  flat.create_blank(100, 100, 24);
  const std::string enc = spb_encode(flat);
  Surface out;
  EXPECT_TRUE(spb_decode(reinterpret_cast<const uint8_t*>(enc.data()), enc.size(), out));
  EXPECT_EQ(out.width, 100);
  const struct {
    std::string header;
    size_t data_bytes;
  } refused[] = {
      {bits("1111111111111111 0000010000000000"), 4092},  // 65535 x 1024 from 4 KB
      {enc.substr(0, 4), enc.size() / 2 - 4},             // the flat picture cut in half
  };
  for (const auto& r : refused) {
    std::string in = r.header + std::string(r.data_bytes, '\0');
    Surface s;
    EXPECT_FALSE(spb_decode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), s));
    EXPECT_TRUE(s.empty());
  }
}

TEST(Spb, RoundTripsThroughTheEncoder) {
  std::mt19937 rng(3);
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {1, 5}, {2, 3}, {7, 4}, {64, 33}}) {
    Surface in = pattern_surface(w, h);
    // Add noise so every delta width gets used.
    for (auto& b : in.pixels)
      if (rng() % 3 == 0) b = uint8_t(rng());
    for (int y = 0; y < h; ++y)  // keep the row padding zero, as a decoded surface has it
      for (int p = w * 3; p < in.stride; ++p) in.row(y)[p] = 0;
    Surface out = spb(spb_encode(in));
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    EXPECT_EQ(out.pixels, in.pixels) << w << "x" << h;
  }
}

}  // namespace
}  // namespace kv::test
