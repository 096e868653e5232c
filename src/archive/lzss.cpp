#include "archive/lzss.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/bit_writer.h"
#include "archive/lzss_bits.h"

namespace kv {

namespace {

using lzss::BitReader;
using lzss::before;
using lzss::distance_for;
using lzss::kMaxCopy;
using lzss::kRingFill;
using lzss::kRingStart;
using lzss::load64;

constexpr int kMaxTokenBits = 13;

// The fast loop decodes four tokens per refill (4 x 13 bits fit in the 56 a whole refill guarantees)
// and writes a match as three 8-byte chunks: 24 bytes from the copy's start, the bytes past its length
// being overwritten by the tokens that follow. It runs only while four tokens' writes fit.
constexpr int kTokensPerRefill = 4;
constexpr size_t kCopySpill = 24;
constexpr size_t kFastRoom = (kTokensPerRefill - 1) * kMaxCopy + kCopySpill;

inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// A match `back` bytes back repeats the output's last `back` bytes. The fast path writes it as three
// 8-byte chunks with no branch on the distance. The first chunk is the first min(back, 8) source bytes
// repeated every `back` bytes: masking them and multiplying by 1 + 2^(8 back) + 2^(16 back) + ... lays
// the copies side by side without carries. Each later chunk, `step` bytes further on, reads the bytes
// `period` back, which are already final: for a distance under 8 the period is its largest multiple
// not above 8 (the chunk reads exactly the chunk written before it), else the distance itself.
struct MatchChunking {
  uint64_t mask;
  uint64_t repeat;
  uint32_t period;
  uint32_t step;
};
struct MatchChunkTable {
  MatchChunking by_back[257];
};
constexpr MatchChunkTable make_match_chunks() {
  MatchChunkTable t{};
  for (int back = 1; back <= 256; ++back) {
    MatchChunking& c = t.by_back[back];
    const int b = back < 8 ? back : 8;
    c.mask = b == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * b)) - 1;
    for (int k = 0; k < 8; k += b) c.repeat |= uint64_t(1) << (8 * k);
    c.period = uint32_t(back < 8 ? 8 / back * back : back);
    c.step = c.period < 8 ? c.period : 8;
  }
  return t;
}
constexpr MatchChunkTable kMatchChunks = make_match_chunks();

// One token with every check: the window may reach before the output, the copy stops at capacity.
inline size_t careful_token(BitReader& br, uint8_t* out, size_t o, size_t capacity) {
  const uint32_t head = br.peek(kMaxTokenBits);
  if (head & 0x1000) {
    br.skip(9);
    if (o < capacity) out[o++] = uint8_t(head >> 4);
    return o;
  }
  br.skip(kMaxTokenBits);
  const size_t len = (head & 15) + 2;
  const size_t back = distance_for(o, (head >> 4) & 0xFF);
  for (size_t j = 0; j < len && o < capacity; ++j) {
    const uint8_t c = before(out, o, back);
    out[o++] = c;
  }
  return o;
}

// One token with no checks: the caller guarantees 13 buffered bits, o >= 256 and kFastRoom bytes of
// room. A literal is one byte store; a match writes three chunks (kCopySpill bytes), the bytes past its
// length being overwritten by the tokens that follow.
inline size_t fast_token(BitReader& br, uint8_t* out, size_t o) {
  const uint32_t head = br.peek(kMaxTokenBits);
  uint8_t* dst = out + o;
  if (head & 0x1000) {
    *dst = uint8_t(head >> 4);
    br.skip(9);
    return o + 1;
  }
  br.skip(kMaxTokenBits);
  const size_t back = distance_for(o, (head >> 4) & 0xFF);
  const MatchChunking& c = kMatchChunks.by_back[back];
  store64(dst, (load64(dst - back) & c.mask) * c.repeat);
  store64(dst + c.step, load64(dst + c.step - c.period));
  store64(dst + 2 * c.step, load64(dst + 2 * c.step - c.period));
  return o + (head & 15) + 2;
}

}  // namespace

size_t lzss_decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity) {
  BitReader br(in, in_size);
  size_t o = 0;
  // End of the fast path's chunk writes: bytes from the final count up to it are scratch.
  size_t scratch_end = 0;
  while (o < capacity) {
    // Checked once per refill: the window lies inside the output, eight input bytes remain and the
    // chunk writes of four tokens fit.
    if (o >= 256 && br.can_refill_whole() && capacity - o >= kFastRoom) {
      br.refill_whole();
      for (int t = 0; t < kTokensPerRefill; ++t) o = fast_token(br, out, o);
      scratch_end = std::min(o + kCopySpill, capacity);
      continue;
    }
    br.refill();
    if (br.buffered() < kMaxTokenBits) break;
    o = careful_token(br, out, o, capacity);
  }
  // Tail: fewer than 13 bits are left, enough for at most one literal.
  if (br.buffered() >= 9 && br.buffered() < kMaxTokenBits && (br.peek(9) & 0x100) && o < capacity)
    out[o++] = uint8_t(br.peek(9));
  // Chunk writes may have run past the last token: leave those bytes zero, as a fresh buffer is.
  if (scratch_end > o) std::memset(out + o, 0, scratch_end - o);
  return o;
}

bool lzss_decode_to_file(std::FILE* in, uint32_t stored_size, std::FILE* out) {
  uint8_t ring[256];
  std::memset(ring, kRingFill, sizeof ring);
  uint32_t r = kRingStart;
  uint32_t fetched = 0;
  int bits_left = 0;
  uint32_t cur = 0;
  std::vector<uint8_t> pending;
  pending.reserve(1 << 16);
  bool ok = true;
  auto bit = [&](uint32_t& b) -> bool {
    if (bits_left == 0) {
      if (fetched == stored_size) return false;
      int c = std::fgetc(in);
      if (c == EOF) return false;
      ++fetched;
      cur = uint32_t(c);
      bits_left = 8;
    }
    b = (cur >> --bits_left) & 1;
    return true;
  };
  auto bits = [&](int n, uint32_t& v) -> bool {
    v = 0;
    for (int k = 0; k < n; ++k) {
      uint32_t b;
      if (!bit(b)) return false;
      v = v << 1 | b;
    }
    return true;
  };
  auto emit = [&](uint8_t c) {
    pending.push_back(c);
    ring[r] = c;
    r = (r + 1) & 255;
    if (pending.size() == pending.capacity()) {
      ok = ok && std::fwrite(pending.data(), 1, pending.size(), out) == pending.size();
      pending.clear();
    }
  };
  for (;;) {
    uint32_t flag, v;
    if (!bits(1, flag)) break;
    if (flag) {
      if (!bits(8, v)) break;
      emit(uint8_t(v));
      continue;
    }
    uint32_t pos, len;
    if (!bits(8, pos) || !bits(4, len)) break;
    for (uint32_t j = 0; j < len + 2; ++j) emit(ring[(pos + j) & 255]);
  }
  if (!pending.empty()) ok = ok && std::fwrite(pending.data(), 1, pending.size(), out) == pending.size();
  return ok;
}


std::string lzss_encode(std::string_view data) {
  const auto* d = reinterpret_cast<const uint8_t*>(data.data());
  const size_t n = data.size();
  BitWriter w;
  // Candidates: the last positions where each two-byte pair started (within the 256-byte window).
  std::vector<int64_t> head(65536, -1);
  std::vector<int64_t> prev(n, -1);
  size_t o = 0;
  auto insert = [&](size_t k) {
    if (k + 1 >= n) return;
    uint32_t h = uint32_t(d[k]) << 8 | d[k + 1];
    prev[k] = head[h];
    head[h] = int64_t(k);
  };
  while (o < n) {
    size_t best_len = 0, best_back = 0;
    if (o + 1 < n) {
      uint32_t h = uint32_t(d[o]) << 8 | d[o + 1];
      for (int64_t k = head[h]; k >= 0 && o - size_t(k) <= 256; k = prev[size_t(k)]) {
        size_t back = o - size_t(k);
        size_t len = 0;
        // The copy may overlap what it writes: byte j comes from output position o - back + j.
        while (len < kMaxCopy && o + len < n && d[o - back + len] == d[o + len]) ++len;
        if (len > best_len) {
          best_len = len;
          best_back = back;
          if (len == kMaxCopy) break;
        }
      }
    }
    if (best_len >= 2) {
      uint32_t pos = uint32_t(kRingStart + o - best_back) & 255;
      w.put(0, 1);
      w.put(pos, 8);
      w.put(uint32_t(best_len - 2), 4);
      for (size_t j = 0; j < best_len; ++j) insert(o + j);
      o += best_len;
    } else {
      w.put(1, 1);
      w.put(d[o], 8);
      insert(o);
      ++o;
    }
  }
  return w.finish();
}

}  // namespace kv
