// Decoders of compressed picture formats into 24-bit surfaces: JPEG (libjpeg-turbo), GIF (giflib,
// first frame, transparent pixels black) and PNG (libpng, alpha laid over black).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/surface.h"

namespace kv {

// Each fills `dst` (released first) and returns true, or returns false with the surface empty.
bool decode_jpeg(const uint8_t* data, size_t size, Surface& dst);
bool decode_gif(const uint8_t* data, size_t size, Surface& dst);
bool decode_png(const uint8_t* data, size_t size, Surface& dst);
// The picture decoder for files named .jpg: recognises JPEG, GIF, PNG and BMP data by their first
// bytes, as a general picture loader would.
bool decode_picture(std::string_view bytes, Surface& dst);

// Pictures larger than this many pixels are refused rather than allocated.
constexpr int64_t kMaxDecodedPixels = int64_t(1) << 26;

}  // namespace kv
