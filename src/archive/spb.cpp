#include "archive/spb.h"

#include <cstring>
#include <vector>

#include "archive/bit_writer.h"

namespace kv {

namespace {

// Pictures larger than this are refused rather than allocated (a corrupt header can claim 65535^2).
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Most-significant-first bit reader that yields 1 bits past the end of its data.
class SpbBits {
 public:
  SpbBits(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  void ensure(int n) {
    if (count_ < n) refill();
  }
  // Takes n bits already in the buffer (after ensure()).
  uint32_t take_buffered(int n) {
    uint32_t v = uint32_t(buf_ >> (64 - n));
    buf_ <<= n;
    count_ -= n;
    return v;
  }
  uint32_t take(int n) {  // 1..24 bits
    if (count_ < n) refill();
    uint32_t v = uint32_t(buf_ >> (64 - n));
    buf_ <<= n;
    count_ -= n;
    return v;
  }

 private:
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
    while (count_ <= 56) {
      uint64_t byte = p_ < end_ ? *p_++ : 0xFF;
      buf_ |= byte << (56 - count_);
      count_ += 8;
    }
  }
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buf_ = 0;
  int count_ = 0;
};

// Bit width of a group from its 3-bit code (7 takes one more bit).
inline int group_width(SpbBits& br) {
  uint32_t k = br.take(3);
  if (k == 0) return 0;
  if (k < 7) return int(k) + 2;
  return int(br.take(1)) + 1;
}

// The serpentine walk shared by the decoder and the encoder.
struct Walk {
  int32_t x = 1, y = 0, d = 1;
  void step(int32_t w) {
    x += d;
    if (x < 0) {
      ++y;
      x = 0;
      d = 1;
    } else if (x >= w) {
      ++y;
      x = w - 1;
      d = -1;
    }
  }
};

}  // namespace

bool spb_decode(const uint8_t* in, size_t in_size, Surface& dst) {
  SpbBits br(in, in_size);
  const int32_t w = int32_t(br.take(16));
  const int32_t h = int32_t(br.take(16));
  dst.release();
  if (int64_t(w) * h > kMaxPixels) return false;
  // Every four pixels of a channel take at least three bits (a group of width 0), so the stored bytes
  // bound the picture: a header claiming more pixels than its data can hold is refused before the
  // surface is allocated, instead of decoding a huge picture out of the padding past the end.
  if (int64_t(w) * h > int64_t(in_size) * 32 / 9 + 1) return false;
  dst.create_blank(w, h, 24);
  if (w == 0 || h == 0) return true;
  for (int c = 0; c < 3; ++c) {
    uint32_t v = br.take(8);
    dst.row(0)[c] = uint8_t(v);
    Walk pos;
    uint8_t* row = dst.row(0);
    while (pos.y < h) {
      // One group: at most 3 + 1 + 4 x 8 bits, taken from a buffer refilled once.
      br.ensure(36);
      const int n = group_width(br);
      uint32_t vals[4];
      for (int g = 0; g < 4; ++g) {
        if (n == 8) {
          v = br.take_buffered(8);
        } else if (n > 0) {
          uint32_t u = br.take_buffered(n);
          v = (u & 1) ? v + (u + 1) / 2 : v - u / 2;
        }
        vals[g] = v;
      }
      // Common case: all four positions lie in the current row.
      const int32_t last = pos.x + 3 * pos.d;
      if (pos.x < w && last >= 0 && last < w) {
        uint8_t* p = row + size_t(pos.x) * 3 + size_t(c);
        const ptrdiff_t step = 3 * pos.d;
        for (int g = 0; g < 4; ++g, p += step) *p = uint8_t(vals[g]);
        pos.x = last;
        const int32_t y0 = pos.y;
        pos.step(w);
        if (pos.y != y0 && pos.y < h) row = dst.row(pos.y);
        continue;
      }
      for (int g = 0; g < 4; ++g) {
        // The walk starts at x = 1, which a one-pixel-wide picture does not have.
        if (pos.y < h && pos.x < w) row[size_t(pos.x) * 3 + size_t(c)] = uint8_t(vals[g]);
        int32_t y0 = pos.y;
        pos.step(w);
        if (pos.y != y0 && pos.y < h) row = dst.row(pos.y);
      }
    }
  }
  return true;
}

namespace {

// Code of delta `delta` (mod 256) in n bits (1..7), or -1 when it does not fit.
int64_t delta_code(uint8_t from, uint8_t to, int n) {
  int d = int8_t(uint8_t(to - from));
  uint32_t u = d > 0 ? uint32_t(2 * d - 1) : uint32_t(-2 * d);
  return u < (1u << n) ? int64_t(u) : -1;
}

}  // namespace

std::string spb_encode(const Surface& src) {
  BitWriter wr;
  const int32_t w = src.width, h = src.height;
  wr.put(uint32_t(w) & 0xFFFF, 16);
  wr.put(uint32_t(h) & 0xFFFF, 16);
  if (w <= 0 || h <= 0 || src.bits != 24) return wr.finish();
  for (int c = 0; c < 3; ++c) {
    uint8_t v = src.row(0)[c];
    wr.put(v, 8);
    // The values the walk visits, in order; positions outside the picture repeat the last value.
    std::vector<uint8_t> seq;
    Walk pos;
    while (pos.y < h) {
      if (pos.x < w) v = src.row(pos.y)[size_t(pos.x) * 3 + size_t(c)];
      seq.push_back(v);
      pos.step(w);
    }
    while (seq.size() % 4) seq.push_back(seq.back());
    uint8_t cur = src.row(0)[c];
    for (size_t g = 0; g < seq.size(); g += 4) {
      // Narrowest width that holds all four deltas; 8 stores the values themselves.
      int n = 0;
      if (!(seq[g] == cur && seq[g + 1] == cur && seq[g + 2] == cur && seq[g + 3] == cur)) {
        for (n = 1; n < 8; ++n) {
          uint8_t p = cur;
          bool fits = true;
          for (int k = 0; k < 4 && fits; ++k) {
            fits = delta_code(p, seq[g + size_t(k)], n) >= 0;
            p = seq[g + size_t(k)];
          }
          if (fits) break;
        }
      }
      if (n == 0) wr.put(0, 3);
      else if (n <= 2) {
        wr.put(7, 3);
        wr.put(uint32_t(n - 1), 1);
      } else {
        wr.put(uint32_t(n - 2), 3);
      }
      for (int k = 0; k < 4; ++k) {
        uint8_t t = seq[g + size_t(k)];
        if (n == 8) wr.put(t, 8);
        else if (n > 0) wr.put(uint32_t(delta_code(cur, t, n)), n);
        cur = t;
      }
    }
  }
  return wr.finish();
}

}  // namespace kv
