// The field encoding of the persistent files: 32-bit little-endian integers and NUL-terminated byte
// strings, written into a growing buffer and read back tolerantly (a field past the end of the data
// reads as 0 or as an empty string, so short files from older versions still load).
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kv {

class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}
  void i32(int32_t v) {
    const uint32_t u = uint32_t(v);
    const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
    out_.append(b, 4);
  }
  // A string ends at its first NUL: the file format has no way to carry one inside.
  void str(std::string_view s) {
    size_t n = s.find('\0');
    out_.append(s.data(), n == std::string_view::npos ? s.size() : n);
    out_.push_back('\0');
  }
  void bytes(std::string_view s) { out_.append(s); }
  size_t size() const { return out_.size(); }

 private:
  std::string& out_;
};

// Appends `n` integers, as n calls of ByteWriter::i32 would (in one copy on little-endian hosts).
inline void append_i32s(std::string& out, const int32_t* v, size_t n) {
  if (n == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    out.append(reinterpret_cast<const char*>(v), n * 4);
  } else {
    ByteWriter w(out);
    for (size_t k = 0; k < n; ++k) w.i32(v[k]);
  }
}

class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : d_(data) {}
  int32_t i32() {
    if (p_ + 4 > d_.size()) {
      p_ = d_.size();
      ended_ = true;
      return 0;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(d_.data() + p_);
    p_ += 4;
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  // Reads `n` integers, as n calls of i32 would: the ones past the end of the data read as 0.
  void i32s(int32_t* v, size_t n) {
    if (n == 0) return;
    const size_t whole = std::min(n, (d_.size() - p_) / 4);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(v, d_.data() + p_, whole * 4);
      p_ += whole * 4;
    } else {
      for (size_t k = 0; k < whole; ++k) v[k] = i32();
    }
    for (size_t k = whole; k < n; ++k) v[k] = i32();
  }
  // Reads up to the next NUL; a string cut by the end of the data is dropped (empty), as the fields
  // of a short file read as empty. Longer than `limit` bytes: truncated to `limit`.
  std::string str(size_t limit = std::string::npos) {
    if (p_ >= d_.size()) {
      ended_ = true;
      return {};
    }
    size_t end = d_.find('\0', p_);
    if (end == std::string_view::npos) {
      p_ = d_.size();
      ended_ = true;
      return {};
    }
    std::string s(d_.substr(p_, std::min(end - p_, limit)));
    p_ = end + 1;
    return s;
  }
  bool ended() const { return ended_; }
  size_t pos() const { return p_; }
  size_t remaining() const { return d_.size() - p_; }

 private:
  std::string_view d_;
  size_t p_ = 0;
  bool ended_ = false;
};

}  // namespace kv
