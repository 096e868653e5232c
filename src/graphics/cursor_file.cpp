/*
 * Decodes Windows cursor and icon data into a top-down BGRA CursorImage. decode_cursor looks for a
 * RIFF/ACON header first; if it finds one, find_ani_icon walks the chunks to the first `icon`
 * chunk, and otherwise the whole input is taken as an icon directory. decode_icon_directory scores
 * the entries, picks one and hands its bytes to decode_png (libpng's simplified reader) or
 * decode_dib. It then takes the hot spot from the chosen entry, for cursors only, and clamps it
 * into the image.
 */
#include "graphics/cursor_file.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace kv {
namespace {

// Cursors are small; anything larger is refused rather than decoded.
constexpr int kMaxCursorSide = 256;

// Little-endian readers; le32 is built from two le16 halves.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

bool decode_png(const uint8_t* data, size_t size, CursorImage* out) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  // Reading the header first lets the size limit refuse a large picture before any pixel buffer is
  // allocated.
  if (!png_image_begin_read_from_memory(&img, data, size)) return false;
  if (img.width == 0 || img.height == 0 || img.width > kMaxCursorSide || img.height > kMaxCursorSide) {
    png_image_free(&img);
    return false;
  }
  // Asking for BGRA makes libpng convert every colour type to the 4-byte layout CursorImage uses;
  // a row stride of 0 lets libpng derive it from the width.
  img.format = PNG_FORMAT_BGRA;
  out->width = int(img.width);
  out->height = int(img.height);
  out->bgra.assign(size_t(out->width) * size_t(out->height) * 4, 0);
  if (!png_image_finish_read(&img, nullptr, out->bgra.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  return true;
}

// A DIB entry: BITMAPINFOHEADER, palette, colour (XOR) rows, then the 1-bit AND mask, both bottom-up.
bool decode_dib(const uint8_t* data, size_t size, CursorImage* out) {
  if (size < 40) return false;
  uint32_t header = le32(data);
  int32_t w = int32_t(le32(data + 4));
  int32_t h2 = int32_t(le32(data + 8));
  uint32_t bits = le16(data + 14);
  uint32_t compression = le32(data + 16);
  uint32_t used = le32(data + 32);
  if (header < 40 || header > size || compression != 0) return false;
  // A DIB inside an icon stores twice the real height. Example: 64 means 32 colour rows plus 32
  // mask rows.
  int32_t h = h2 / 2;  // the height covers the colour rows and the mask rows
  if (w <= 0 || h <= 0 || w > kMaxCursorSide || h > kMaxCursorSide) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // Palette depths use the stored colour count, or 2^bits when it is 0. More than 256 entries is
  // refused.
  size_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
  if (colours > 256) return false;
  size_t palette = header;
  // Rows are padded to whole 32-bit words. Example: w = 20 at 24 bits is 480 bits, so
  // (480+31)/32*4 = 60 bytes; the 1-bit mask row for w = 20 is 4 bytes.
  size_t stride = (size_t(w) * bits + 31) / 32 * 4;
  size_t mask_stride = (size_t(w) + 31) / 32 * 4;
  size_t pixels = palette + colours * 4;
  size_t mask = pixels + stride * size_t(h);
  // The colour rows must fit in the data; the AND mask is optional and is skipped when it would
  // run past the end.
  bool has_mask = mask + mask_stride * size_t(h) <= size;
  if (mask > size) return false;

  out->width = w;
  out->height = h;
  out->bgra.assign(size_t(w) * size_t(h) * 4, 0);
  bool any_alpha = false;
  for (int32_t y = 0; y < h; ++y) {
    // Rows are stored bottom-up, so output row y reads stored row h-1-y.
    const uint8_t* row = data + pixels + stride * size_t(h - 1 - y);
    uint8_t* dst = &out->bgra[size_t(y) * size_t(w) * 4];
    for (int32_t x = 0; x < w; ++x, dst += 4) {
      if (bits == 32) {
        std::memcpy(dst, row + size_t(x) * 4, 4);
        // A single nonzero alpha byte in a 32-bit entry makes its alpha channel authoritative and
        // skips the AND-mask pass.
        any_alpha |= dst[3] != 0;
        continue;
      }
      if (bits == 24) {
        std::memcpy(dst, row + size_t(x) * 3, 3);
        continue;
      }
      size_t index;
      // 4-bit rows hold the even pixel in the high nibble, and 1-bit rows go most significant bit
      // first. Example: 1-bit x = 5 reads byte 0, shift 2.
      if (bits == 8) index = row[x];
      else if (bits == 4) index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      else index = (row[x / 8] >> (7 - x % 8)) & 1;
      // An index past the palette leaves the pixel black.
      if (index < colours) std::memcpy(dst, data + palette + index * 4, 3);
    }
  }
  // Without an alpha channel, the AND mask says which pixels are transparent (bit set).
  if (!any_alpha) {
    for (int32_t y = 0; y < h; ++y) {
      // Without mask rows every pixel becomes opaque; the pass also sets alpha for 24-bit and
      // palette entries, which were left at 0.
      const uint8_t* row = has_mask ? data + mask + mask_stride * size_t(h - 1 - y) : nullptr;
      for (int32_t x = 0; x < w; ++x) {
        bool transparent = row && ((row[x / 8] >> (7 - x % 8)) & 1);
        out->bgra[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = transparent ? 0 : 255;
      }
    }
  }
  return true;
}

bool decode_icon_directory(const uint8_t* data, size_t size, CursorImage* out) {
  // The 6-byte header has reserved 0, then type 1 (icon) or 2 (cursor), then the entry count; each
  // entry is 16 bytes.
  if (size < 6 || le16(data) != 0 || (le16(data + 2) != 1 && le16(data + 2) != 2)) return false;
  bool cursor = le16(data + 2) == 2;
  uint32_t count = le16(data + 4);
  if (count == 0 || 6 + size_t(count) * 16 > size) return false;
  // Prefer the entry nearest the usual 32-pixel cursor size, then the deeper one.
  size_t best = 0;
  int best_score = -1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* d = data + 6 + i * 16;
    // A width byte of 0 means 256. The score is 1000 minus 4 per pixel away from 32; icons add the
    // 16-bit field at entry offset 6. Example: a 32-pixel entry scores 1000 and a 48-pixel one
    // 936. Strict > keeps the earlier entry on ties.
    int side = d[0] ? d[0] : 256;
    int score = 1000 - std::abs(side - 32) * 4 + (cursor ? 0 : int(le16(d + 6)));
    if (score > best_score) best_score = score, best = i;
  }
  const uint8_t* d = data + 6 + best * 16;
  uint32_t length = le32(d + 8), offset = le32(d + 12);
  // Written as length > size - offset so that offset + length cannot overflow.
  if (offset >= size || length > size - offset) return false;
  const uint8_t* image = data + offset;
  bool ok = length >= 8 && std::memcmp(image, "\x89PNG", 4) == 0 ? decode_png(image, length, out)
                                                                 : decode_dib(image, length, out);
  if (!ok) return false;
  // For cursors, entry bytes 4 and 6 hold the hot spot; icons get (0, 0). Clamping keeps it inside
  // the decoded picture.
  out->hot_x = cursor ? int(le16(d + 4)) : 0;
  out->hot_y = cursor ? int(le16(d + 6)) : 0;
  if (out->hot_x >= out->width) out->hot_x = out->width - 1;
  if (out->hot_y >= out->height) out->hot_y = out->height - 1;
  return true;
}

// Walks RIFF chunks (descending into LIST chunks) to the first `icon` chunk.
bool find_ani_icon(const uint8_t* data, size_t size, const uint8_t** icon, size_t* icon_size, int depth) {
  size_t p = 0;
  // depth < 4 bounds the recursion through nested LIST chunks. A chunk length past the end is cut
  // to the bytes that remain.
  while (depth < 4 && p + 8 <= size) {
    uint32_t length = le32(data + p + 4);
    const uint8_t* body = data + p + 8;
    size_t room = size - p - 8;
    if (length > room) length = uint32_t(room);
    if (std::memcmp(data + p, "icon", 4) == 0) {
      *icon = body;
      *icon_size = length;
      return true;
    }
    // A LIST body starts with a 4-byte list type, which is skipped before searching its
    // sub-chunks.
    if (std::memcmp(data + p, "LIST", 4) == 0 && length >= 4 &&
        find_ani_icon(body + 4, length - 4, icon, icon_size, depth + 1))
      return true;
    // Chunk bodies are padded to an even length, so an odd length skips one more byte.
    p += 8 + size_t(length) + (length & 1);
  }
  return false;
}

}  // namespace

bool decode_cursor(std::string_view bytes, CursorImage* out) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t size = bytes.size();
  // An ANI file starts with 12 bytes: RIFF, size, ACON. Its chunks follow.
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "ACON", 4) == 0) {
    const uint8_t* icon = nullptr;
    size_t icon_size = 0;
    if (!find_ani_icon(data + 12, size - 12, &icon, &icon_size, 0)) return false;
    return decode_icon_directory(icon, icon_size, out);
  }
  return decode_icon_directory(data, size, out);
}

}  // namespace kv
