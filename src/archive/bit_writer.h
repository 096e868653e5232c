// Most-significant-bit-first bit writer shared by the LZSS and SPB encoders.
#pragma once
#include <cstdint>
#include <string>

namespace kv {

class BitWriter {
 public:
  // Appends the low n bits of v, highest first.
  void put(uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) {
      cur_ = uint8_t(cur_ << 1 | ((v >> k) & 1));
      if (++used_ == 8) {
        out_ += char(cur_);
        cur_ = 0;
        used_ = 0;
      }
    }
  }
  // The bytes, the last one padded with zero bits.
  std::string finish() {
    if (used_) out_ += char(cur_ << (8 - used_));
    return std::move(out_);
  }

 private:
  std::string out_;
  uint8_t cur_ = 0;
  int used_ = 0;
};

}  // namespace kv
