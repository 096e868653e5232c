#include "graphics/bmp_file.h"

#include <cstring>

#include "archive/file_resolver.h"

namespace kv {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
// Larger pictures than this are refused instead of allocated: no game picture comes near it.
constexpr int64_t kMaxPixelBytes = int64_t(1) << 28;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

}  // namespace

bool load_bmp_bytes(Surface& dst, std::string_view bytes) {
  dst.release();
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  if (n < kFileHeaderSize + kInfoHeaderSize) return false;
  const uint8_t* info = b + kFileHeaderSize;
  uint32_t header_size = le32(info);
  // Later header versions (108 or 124 bytes) put the colour table after their larger header.
  if (header_size < kInfoHeaderSize || header_size > 124) header_size = kInfoHeaderSize;
  const int32_t width = int32_t(le32(info + 4));
  const int32_t raw_height = int32_t(le32(info + 8));
  const int32_t bit_count = le16(info + 14);
  const uint32_t compression = le32(info + 16);
  uint32_t colours_used = le32(info + 32);
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
    return false;
  if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN || width > 65535) return false;
  const bool top_down = raw_height < 0;
  const int32_t height = top_down ? -raw_height : raw_height;
  if (height > 65535) return false;
  const int64_t stride = Surface::stride_for(width, bit_count);
  if (stride * height > kMaxPixelBytes) return false;

  size_t table_entries = colours_used;
  if (table_entries == 0 && bit_count <= 8) table_entries = size_t(1) << bit_count;
  const size_t table_at = kFileHeaderSize + header_size;
  const size_t table_room = n > table_at ? (n - table_at) / 4 : 0;
  if (table_entries > table_room) table_entries = table_room;

  dst.create_blank(width, height, bit_count);
  // The surface keeps a palette of the depth's size for palette pictures; a short table leaves the
  // remaining entries black, and a table given for a true-colour picture is skipped.
  if (bit_count <= 8) {
    for (size_t i = 0; i < table_entries && i < dst.palette.size(); ++i)
      dst.palette[i] = le32(b + table_at + 4 * i) & 0xFFFFFF;
  }
  if (compression != 0) return true;
  const size_t pixels_at = table_at + 4 * table_entries;
  const size_t avail = n > pixels_at ? n - pixels_at : 0;
  const size_t want = dst.pixels.size();
  const size_t take = avail < want ? avail : want;
  if (!top_down) {
    std::memcpy(dst.pixels.data(), b + pixels_at, take);
  } else {
    // Stored top row first: file row r is image row r.
    for (int32_t r = 0; r < height; ++r) {
      size_t from = size_t(r) * size_t(stride);
      if (from >= take) break;
      size_t len = std::min(size_t(stride), take - from);
      std::memcpy(dst.row(r), b + pixels_at + from, len);
    }
  }
  return true;
}

bool load_bmp_file(Surface& dst, const std::string& path) {
  dst.release();
  auto bytes = read_whole_file(path);
  if (!bytes) return false;
  return load_bmp_bytes(dst, *bytes);
}

std::string encode_bmp(const Surface& src) {
  std::string out;
  const uint32_t entries = src.bits <= 8 ? uint32_t(src.palette.size()) : 0;
  const uint32_t pixels_at = uint32_t(kFileHeaderSize + kInfoHeaderSize + 4 * entries);
  out.reserve(pixels_at + src.pixels.size());
  out += "BM";
  put32(out, uint32_t(pixels_at + src.pixels.size()));
  put32(out, 0);
  put32(out, pixels_at);
  put32(out, kInfoHeaderSize);
  put32(out, uint32_t(src.width));
  put32(out, uint32_t(src.height));
  put16(out, 1);
  put16(out, uint16_t(src.bits));
  put32(out, 0);
  put32(out, 0);  // image size: 0 is allowed for uncompressed rows, and the file's own layout says it
  put32(out, 2835);
  put32(out, 2835);
  put32(out, entries);
  put32(out, 0);
  for (uint32_t i = 0; i < entries; ++i) put32(out, src.palette[i] & 0xFFFFFF);
  out.append(reinterpret_cast<const char*>(src.pixels.data()), src.pixels.size());
  return out;
}

}  // namespace kv
