// The fast LZSS decoder against the plain reference decoder: the same count and the same bytes, and
// nothing but zeros after them in a zero-filled buffer (callers allocate it so), for random streams, streams of chosen token mixes cut at
// every length, and every capacity around the fast path's limits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/bit_writer.h"
#include "archive/lzss.h"
#include "archive/lzss_reference.h"

namespace kv::test {
namespace {

void expect_same(const std::string& stream, size_t capacity, const std::string& what) {
  const auto* in = reinterpret_cast<const uint8_t*>(stream.data());
  std::vector<uint8_t> fast(capacity), ref(capacity);
  const size_t n = lzss_decode(in, stream.size(), fast.data(), capacity);
  const size_t m = reference::lzss_decode_reference(in, stream.size(), ref.data(), capacity);
  ASSERT_EQ(n, m) << what << " capacity " << capacity;
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(fast[i], ref[i]) << what << " capacity " << capacity << " byte " << i;
  // Past the count the fast decoder leaves its scratch zero and the rest untouched.
  for (size_t i = n; i < capacity; ++i) ASSERT_EQ(fast[i], 0) << what << " capacity " << capacity << " byte " << i;
}

// Tokens drawn from a mix: literals, matches at short distances (overlapping copies of periods 1..16),
// and matches anywhere in the window, with every length code.
std::string token_stream(std::mt19937& rng, int tokens, int literal_percent, int short_percent) {
  BitWriter w;
  uint32_t written = 0;  // output count, which decides the ring position of a given distance
  for (int i = 0; i < tokens; ++i) {
    const int kind = int(rng() % 100);
    if (kind < literal_percent) {
      w.put(1, 1);
      w.put(rng() & 0xFF, 8);
      ++written;
      continue;
    }
    const bool near = int(rng() % 100) < short_percent;
    const uint32_t back = near ? 1 + rng() % 16 : 1 + rng() % 256;
    const uint32_t len_code = rng() & 15;
    w.put(0, 1);
    w.put((239 + written - back) & 255, 8);
    w.put(len_code, 4);
    written += len_code + 2;
  }
  return w.finish();
}

TEST(LzssDifferential, RandomBytesEveryCapacityKind) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::string stream(rng() % 3000, '\0');
    for (char& c : stream) c = char(rng());
    for (size_t capacity : {size_t(0), size_t(1), size_t(rng() % 400), size_t(rng() % 6000), size_t(40000)})
      expect_same(stream, capacity, "random bytes round " + std::to_string(round));
  }
}

TEST(LzssDifferential, TokenMixesCutAtEveryLength) {
  std::mt19937 rng(5);
  struct Mix {
    int literal_percent;
    int short_percent;
  } mixes[] = {{0, 100}, {0, 0}, {20, 90}, {77, 60}, {95, 50}, {50, 0}};
  for (const Mix& mix : mixes) {
    const std::string stream = token_stream(rng, 400, mix.literal_percent, mix.short_percent);
    const std::string what = "literals " + std::to_string(mix.literal_percent) + "% short " +
                             std::to_string(mix.short_percent) + "%";
    expect_same(stream, 10000, what);
    for (size_t cut = 0; cut <= stream.size(); cut += 1 + cut / 64)
      expect_same(stream.substr(0, cut), 10000, what + " cut " + std::to_string(cut));
  }
}

TEST(LzssDifferential, EveryCapacityAroundTheFastPathLimits) {
  // Enough output that the fast path runs, then capacities from none to past the end, so the switch
  // between the fast and careful paths falls on every token boundary and inside every copy.
  std::mt19937 rng(3);
  const std::string stream = token_stream(rng, 120, 50, 70);
  std::vector<uint8_t> full(4000);
  const size_t total = reference::lzss_decode_reference(reinterpret_cast<const uint8_t*>(stream.data()),
                                                        stream.size(), full.data(), full.size());
  ASSERT_GT(total, 400u);
  for (size_t capacity = 0; capacity <= total + 100; ++capacity) expect_same(stream, capacity, "sweep");
}

TEST(LzssDifferential, EncodedPictureLikeData) {
  std::mt19937 rng(9);
  std::string data;
  for (int i = 0; i < 60000; ++i) {
    const bool flat = (i / 3000) % 3 == 0;
    data += char(flat ? "\x28\x5a\xa0"[i % 3] : char(i / 40 + rng() % 6));
  }
  const std::string enc = lzss_encode(data);
  expect_same(enc, data.size() + 20, "encoded");
  std::vector<uint8_t> out(data.size() + 20);
  ASSERT_EQ(lzss_decode(reinterpret_cast<const uint8_t*>(enc.data()), enc.size(), out.data(), out.size()),
            data.size());
  EXPECT_EQ(std::string(out.begin(), out.begin() + long(data.size())), data);
}

}  // namespace
}  // namespace kv::test
