// The previous LZSS decoder, kept as a plain reference for differential tests and fuzzing of the
// fast one: it checks capacity on every output byte and copies overlapping matches byte by byte. It
// shares only the bit reader and the ring arithmetic with the fast decoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/lzss_bits.h"

namespace kv::reference {

using lzss::BitReader;
using lzss::before;
using lzss::distance_for;
using lzss::kMaxCopy;
using lzss::kRingFill;
using lzss::kRingStart;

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
