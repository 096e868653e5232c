// The LZSS stream's bit reader and ring-buffer arithmetic, shared by the decoder and its reference.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv::lzss {

constexpr uint32_t kRingStart = 239;
constexpr uint8_t kRingFill = 0x20;
constexpr size_t kMaxCopy = 17;

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Most-significant-first bit reader over a byte range, refilled by whole bytes.
class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  // True when a refill can load eight bytes at once.
  bool can_refill_whole() const { return end_ - p_ >= 8; }
  // Tops the buffer up to 56..63 bits with one 8-byte load; needs can_refill_whole().
  void refill_whole() {
    buf_ |= __builtin_bswap64(load64(p_)) >> count_;
    p_ += (63 - count_) >> 3;
    count_ |= 56;
  }
  // Tops the buffer up from whatever input is left.
  void refill() {
    if (can_refill_whole()) return refill_whole();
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

}  // namespace kv::lzss
