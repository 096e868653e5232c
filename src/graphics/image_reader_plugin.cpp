/*
 * Runs an image reader plug-in's GetPicture and turns its result into a Surface. call looks up the
 * export, releases the surface and passes either a path or a memory block. It hands the returned
 * header and bits to adopt, which rebuilds them as a BMP file image for load_bmp_bytes. Both
 * returned blocks are freed whatever the outcome.
 */
#include "graphics/image_reader_plugin.h"

#include <cstdlib>
#include <cstring>

#include "archive/library_cache.h"
#include "graphics/bmp_file.h"

namespace kv {

namespace {

using GetPictureFn = int (*)(const char* source, long length, unsigned flag, void** info, void** bits,
                             void* progress, long user);

// Builds the picture from the plug-in's header and bits by assembling the equivalent BMP file image.
bool adopt(void* info, void* bits, Surface& dst) {
  if (!info || !bits) return false;
  const auto* h = static_cast<const uint8_t*>(info);
  auto le32 = [&](size_t at) { return uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 | uint32_t(h[at + 3]) << 24; };
  const int32_t width = int32_t(le32(4));
  const int32_t height = int32_t(le32(8));
  const int32_t bit_count = h[14] | h[15] << 8;
  // Height must be positive, so a header with a negative height (top-down rows) is refused, as are
  // sizes above 65535.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
    return false;
  uint32_t entries = le32(32);
  // This is the colour-table length. A zero count at 8 bits or less means the full 1 << bit_count
  // table, 256 entries at 8 bits. Above 8 bits no table is copied.
  if (entries == 0 && bit_count <= 8) entries = 1u << bit_count;
  if (bit_count > 8) entries = 0;
  if (entries > 256) entries = 256;
  const size_t pixel_bytes = size_t(Surface::stride_for(width, bit_count)) * size_t(height);
  std::string file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  file.append(reinterpret_cast<const char*>(h), 40);
  file[14 + 32] = char(entries & 0xFF);  // the table length we copied
  file[14 + 33] = char(entries >> 8);
  file[14 + 34] = 0;
  file[14 + 35] = 0;
  file[14 + 16] = 0;  // the bits come uncompressed
  file[14] = 40;
  file.append(reinterpret_cast<const char*>(h) + 40, 4 * size_t(entries));
  file.append(static_cast<const char*>(bits), pixel_bytes);
  return load_bmp_bytes(dst, file);
}

bool call(Engine& e, const std::string& library, const char* source, long length, unsigned flag, Surface& dst) {
  // The surface is released first, so every failure, including a missing export, leaves it empty.
  dst.release();
  auto fn = reinterpret_cast<GetPictureFn>(library_symbol(e, library, "GetPicture"));
  if (!fn) return false;
  void* info = nullptr;
  void* bits = nullptr;
  bool ok = fn(source, length, flag, &info, &bits, nullptr, 0) == 0 && adopt(info, bits, dst);
  std::free(info);
  std::free(bits);
  if (!ok) dst.release();
  return ok;
}

}  // namespace

bool read_with_plugin_file(Engine& e, const std::string& library, const std::string& path, Surface& dst) {
  return call(e, library, path.c_str(), 0, 0, dst);
}

bool read_with_plugin_memory(Engine& e, const std::string& library, std::string_view bytes, Surface& dst) {
  return call(e, library, bytes.data(), long(bytes.size()), 1, dst);
}

}  // namespace kv
