#include "archive/lzss.h"

#include <cstring>
#include <vector>

#include "archive/bit_writer.h"

namespace kv {

namespace {

constexpr uint32_t kRingStart = 239;
constexpr uint8_t kRingFill = 0x20;
constexpr size_t kMaxCopy = 17;

// Most-significant-first bit reader over a byte range, refilled eight bytes at a time.
class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  // Bits still unread, including those in the buffer.
  uint64_t remaining() const { return uint64_t(count_) + uint64_t(end_ - p_) * 8; }
  void refill() {
    if (end_ - p_ >= 8) {
      uint64_t v;
      std::memcpy(&v, p_, 8);
      v = __builtin_bswap64(v);
      buf_ |= v >> count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56 && p_ < end_) {
      buf_ |= uint64_t(*p_++) << (56 - count_);
      count_ += 8;
    }
  }
  int buffered() const { return count_; }
  uint32_t peek(int n) const { return uint32_t(buf_ >> (64 - n)); }
  void skip(int n) {
    buf_ <<= n;
    count_ -= n;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buf_ = 0;
  int count_ = 0;
};

// Distance back from output position `o` to the byte that ring position `pos` holds: the ring index of
// output byte k is (239 + k) mod 256, so the latest byte at `pos` lies 1..256 bytes back.
inline size_t distance_for(size_t o, uint32_t pos) { return ((kRingStart + o - pos - 1) & 255) + 1; }

// Byte `back` bytes before output position `o`; before the first output byte the ring's initial fill.
inline uint8_t before(const uint8_t* out, size_t o, size_t back) { return back > o ? kRingFill : out[o - back]; }

}  // namespace

size_t lzss_decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity) {
  BitReader br(in, in_size);
  size_t o = 0;
  for (;;) {
    br.refill();
    if (br.buffered() < 13) break;
    // Every token is at most 13 bits: decode while the buffer holds a whole one.
    do {
      const uint32_t head = br.peek(13);
      if (head & 0x1000) {
        br.skip(9);
        if (o < capacity) out[o++] = uint8_t(head >> 4);
        continue;
      }
      br.skip(13);
      const uint32_t pos = (head >> 4) & 0xFF;
      const size_t len = (head & 15) + 2;
      const size_t back = distance_for(o, pos);
      if (o >= 256 && o + kMaxCopy <= capacity) {
        // The window lies inside the output already written and a full copy fits.
        uint8_t* dst = out + o;
        const uint8_t* src = dst - back;
        if (back >= 16) {
          uint64_t a, b;
          std::memcpy(&a, src, 8);
          std::memcpy(&b, src + 8, 8);
          std::memcpy(dst, &a, 8);
          std::memcpy(dst + 8, &b, 8);
          if (len == kMaxCopy) dst[16] = src[16];
        } else {
          for (size_t j = 0; j < len; ++j) dst[j] = src[j];
        }
        o += len;
        continue;
      }
      for (size_t j = 0; j < len && o < capacity; ++j) {
        uint8_t c = before(out, o, back);
        out[o++] = c;
      }
    } while (br.buffered() >= 13);
  }
  // Tail: fewer than 13 bits are left, enough for at most one literal.
  if (br.buffered() >= 9 && (br.peek(9) & 0x100) && o < capacity) out[o++] = uint8_t(br.peek(9));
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
