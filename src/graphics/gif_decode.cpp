#include <gif_lib.h>

#include <cstring>

#include "graphics/image_decode.h"

namespace kv {

namespace {

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t at;
};

int read_memory(GifFileType* gif, GifByteType* out, int want) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  size_t n = want < 0 ? 0 : size_t(want);
  if (n > in->size - in->at) n = in->size - in->at;
  std::memcpy(out, in->data + in->at, n);
  in->at += n;
  return int(n);
}

}  // namespace

// The first frame on the logical screen; pixels outside the frame and transparent ones stay black.
bool decode_gif(const uint8_t* data, size_t size, Surface& dst) {
  dst.release();
  MemoryInput in{data, size, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&in, read_memory, &err);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && gif->SWidth > 0 && gif->SHeight > 0 &&
            int64_t(gif->SWidth) * gif->SHeight <= kMaxDecodedPixels;
  if (ok) {
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb;
    int transparent = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    dst.create_blank(gif->SWidth, gif->SHeight, 24);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height && map; ++y) {
      const int sy = d.Top + y;
      if (sy < 0 || sy >= dst.height) continue;
      uint8_t* row = dst.row(sy);
      for (int x = 0; x < d.Width; ++x) {
        const int sx = d.Left + x;
        if (sx < 0 || sx >= dst.width) continue;
        const int idx = frame.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
        if (idx == transparent || idx >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[idx];
        uint8_t* p = row + size_t(sx) * 3;
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
      }
    }
  }
  DGifCloseFile(gif, &err);
  return ok;
}

}  // namespace kv
