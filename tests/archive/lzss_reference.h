// The previous LZSS decoder, kept as a plain reference for differential tests and fuzzing of the
// fast one: it checks capacity on every output byte and copies overlapping matches byte by byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv::reference {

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

inline size_t lzss_decode_reference(const uint8_t* in, size_t in_size, uint8_t* out, size_t capacity) {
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

}  // namespace kv::reference
