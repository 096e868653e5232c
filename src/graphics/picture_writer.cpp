#include "graphics/picture_writer.h"

#include <fstream>

namespace kv {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> encode_bmp(const Surface& s) {
  std::vector<uint8_t> out;
  const bool paletted = s.bits <= 8;
  const uint32_t entries = paletted ? uint32_t(s.palette.empty() ? (1u << s.bits) : s.palette.size()) : 0;
  const uint32_t palette_bytes = entries * 4;
  const uint32_t pixel_bytes = uint32_t(s.stride) * uint32_t(s.height);
  out.reserve(54 + palette_bytes + pixel_bytes);
  put16(out, 0x4D42);
  put32(out, 54 + palette_bytes + pixel_bytes);
  put32(out, 0);
  put32(out, 54 + palette_bytes);
  put32(out, 40);
  put32(out, uint32_t(s.width));
  put32(out, uint32_t(s.height));
  put16(out, 1);
  put16(out, uint32_t(s.bits));
  put32(out, 0);  // compression
  put32(out, 0);  // image size
  put32(out, 0);
  put32(out, 0);
  put32(out, paletted ? entries : 0);
  put32(out, 0);
  for (uint32_t i = 0; i < entries; ++i) put32(out, i < s.palette.size() ? s.palette[i] : 0);
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

bool write_bmp_file(const std::string& path, const Surface& s) {
  const std::vector<uint8_t> bytes = encode_bmp(s);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

}  // namespace kv
