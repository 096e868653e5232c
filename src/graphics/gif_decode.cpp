// GIF decoding through giflib, record by record: only the first frame is read, and the sizes the file
// declares (logical screen and frame) are judged before anything is allocated for them, so a small
// file claiming a huge picture is refused instead of making giflib allocate gigabytes.
#include <gif_lib.h>

#include <cstring>
#include <vector>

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

bool size_allowed(int w, int h) { return w > 0 && h > 0 && int64_t(w) * h <= kMaxDecodedPixels; }

// Reads the extension blocks of one extension record; a graphics control block sets `transparent`.
bool read_extension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block) {
    GraphicsControlBlock gcb;
    if (DGifExtensionToGCB(size_t(block[0]), block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  }
  while (block) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

// The frame's rows in display order: an interlaced frame stores every 8th row from 0, every 8th from
// 4, every 4th from 2, then every 2nd from 1.
bool read_frame(GifFileType* gif, std::vector<GifPixelType>& raster) {
  const int w = gif->Image.Width, h = gif->Image.Height;
  raster.assign(size_t(w) * size_t(h), 0);
  auto line = [&](int y) { return DGifGetLine(gif, raster.data() + size_t(y) * size_t(w), w) == GIF_OK; };
  if (!gif->Image.Interlace) {
    for (int y = 0; y < h; ++y)
      if (!line(y)) return false;
    return true;
  }
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < h; y += kStep[pass])
      if (!line(y)) return false;
  return true;
}

// The first frame drawn onto the logical screen, or false.
bool decode_first_frame(GifFileType* gif, Surface& dst) {
  if (!size_allowed(gif->SWidth, gif->SHeight)) return false;
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!read_extension(gif, transparent)) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return false;  // the file ends before any frame
    break;
  }
  if (DGifGetImageDesc(gif) != GIF_OK) return false;
  const GifImageDesc& d = gif->Image;
  if (!size_allowed(d.Width, d.Height)) return false;
  std::vector<GifPixelType> raster;
  if (!read_frame(gif, raster)) return false;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  // Pixels outside the frame and transparent ones stay black.
  dst.create_blank(gif->SWidth, gif->SHeight, 24);
  for (int y = 0; y < d.Height && map; ++y) {
    const int sy = d.Top + y;
    if (sy < 0 || sy >= dst.height) continue;
    uint8_t* row = dst.row(sy);
    for (int x = 0; x < d.Width; ++x) {
      const int sx = d.Left + x;
      if (sx < 0 || sx >= dst.width) continue;
      const int idx = raster[size_t(y) * size_t(d.Width) + size_t(x)];
      if (idx == transparent || idx >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[idx];
      uint8_t* p = row + size_t(sx) * 3;
      p[0] = c.Blue;
      p[1] = c.Green;
      p[2] = c.Red;
    }
  }
  return true;
}

}  // namespace

bool decode_gif(const uint8_t* data, size_t size, Surface& dst) {
  dst.release();
  MemoryInput in{data, size, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&in, read_memory, &err);
  if (!gif) return false;
  const bool ok = decode_first_frame(gif, dst);
  if (!ok) dst.release();
  DGifCloseFile(gif, &err);
  return ok;
}

}  // namespace kv
