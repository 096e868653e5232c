// Cursor files from untrusted bytes. The first byte picks the wrapping so random inputs reach every
// layer: the bytes as they come; the rest as the entry of a one-entry icon directory (hot spot and
// size fields from the input); a DIB entry with a plausible header from the input in that directory;
// or that directory inside an animated cursor's RIFF list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/cursor_file.h"

namespace {

void put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8 & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A one-entry cursor directory holding `entry`, with its size byte and hot spot as given.
std::string icon_directory(const std::string& entry, uint8_t side, uint8_t hot_x, uint8_t hot_y) {
  std::string s;
  put16(s, 0);
  put16(s, 2);  // a cursor
  put16(s, 1);  // one entry
  s += char(side);
  s += char(side);
  s += '\0';
  s += '\0';
  put16(s, hot_x);
  put16(s, hot_y);
  put32(s, uint32_t(entry.size()));
  put32(s, 22);
  return s + entry;
}

// A DIB entry whose header holds sizes and depths from the input (so most inputs pass the header
// checks), followed by the rest of the input as palette, colour rows and mask.
std::string dib_entry(const uint8_t* data, size_t size) {
  static const uint16_t kDepths[] = {1, 4, 8, 24, 32};
  auto at = [&](size_t i) -> uint32_t { return i < size ? data[i] : 0; };
  std::string s;
  put32(s, 40);
  put32(s, at(0) % 48 + 1);
  put32(s, 2 * (at(1) % 48 + 1));
  put16(s, 1);
  put16(s, kDepths[at(2) % 5]);
  put32(s, 0);
  for (int i = 0; i < 3; ++i) put32(s, 0);
  put32(s, at(3) % 2 ? at(4) : 0);  // colours used
  put32(s, 0);
  size_t skip = size < 5 ? size : 5;
  s.append(reinterpret_cast<const char*>(data + skip), size - skip);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint8_t mode = data[0] % 4, side = data[1], hot_x = data[2], hot_y = data[3];
  data += 4, size -= 4;
  std::string bytes;
  if (mode == 0) {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    std::string entry = mode == 1 ? std::string(reinterpret_cast<const char*>(data), size)
                                  : dib_entry(data, size);
    std::string dir = icon_directory(entry, side, hot_x, hot_y);
    if (mode != 3) {
      bytes = dir;
    } else {
      bytes = "RIFF";
      put32(bytes, uint32_t(dir.size() + 24));
      bytes += "ACONLIST";
      put32(bytes, uint32_t(dir.size() + 12));
      bytes += "framicon";
      put32(bytes, uint32_t(dir.size()));
      bytes += dir;
    }
  }
  kv::CursorImage image;
  if (kv::decode_cursor(bytes, &image)) {
    // A decoded cursor holds all its pixels and its hot spot lies inside it.
    if (image.bgra.size() != size_t(image.width) * size_t(image.height) * 4 || image.hot_x < 0 ||
        image.hot_y < 0 || image.hot_x >= image.width || image.hot_y >= image.height)
      __builtin_trap();
  }
  return 0;
}
