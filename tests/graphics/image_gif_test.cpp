// GIF decoding: the first frame on its logical screen (offset frames, transparency, interlaced rows),
// and files whose declared screen or frame size is huge refused before any picture memory is taken.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "archive/resource_fixture.h"
#include "graphics/image_decode.h"

namespace kv::test {
namespace {

int append_bytes(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
  return n;
}

// Palette: 0 red, 1 green, 2 blue, 3 white.
struct Frame {
  int screen_w, screen_h;
  int left, top, w, h;
  bool interlace;
  int transparent;  // -1 for none
  int second_frame; // a second frame of this colour index follows, -1 for none
};

// A GIF whose first frame has pixel (x, y) = (x + 2y) mod 4, written with giflib.
std::string make_gif(const Frame& f) {
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, append_bytes, &err);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, f.screen_w, f.screen_h, 2, 0, map);
  if (f.transparent >= 0) {
    GraphicsControlBlock gcb{0, false, 0, f.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlace, nullptr);
  std::vector<int> order;
  if (f.interlace) {
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < f.h; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2) order.push_back(y);
  } else {
    for (int y = 0; y < f.h; ++y) order.push_back(y);
  }
  std::vector<GifPixelType> line(size_t(f.w));
  for (int y : order) {
    for (int x = 0; x < f.w; ++x) line[size_t(x)] = GifPixelType((x + 2 * y) % 4);
    EGifPutLine(gif, line.data(), f.w);
  }
  if (f.second_frame >= 0) {
    EGifPutImageDesc(gif, 0, 0, f.screen_w, f.screen_h, false, nullptr);
    std::vector<GifPixelType> fill(size_t(f.screen_w), GifPixelType(f.second_frame));
    for (int y = 0; y < f.screen_h; ++y) EGifPutLine(gif, fill.data(), f.screen_w);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

uint32_t expected_bgr(int index) {
  const uint32_t bgr[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  return bgr[index];
}

TEST(GifDecode, FirstFrameOnItsScreen) {
  const Frame frames[] = {
      {5, 3, 0, 0, 5, 3, false, -1, -1},
      {8, 6, 2, 1, 4, 3, false, -1, 3},    // offset frame; the second frame is not drawn
      {6, 19, 0, 0, 6, 19, true, -1, -1},  // interlaced rows come back in display order
      {4, 4, 0, 0, 4, 4, false, 1, -1},    // index 1 transparent: black
  };
  for (const Frame& f : frames) {
    const std::string gif = make_gif(f);
    Surface s;
    ASSERT_TRUE(decode_gif(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), s)) << f.w << "x" << f.h;
    ASSERT_EQ(s.width, f.screen_w);
    ASSERT_EQ(s.height, f.screen_h);
    for (int y = 0; y < f.screen_h; ++y)
      for (int x = 0; x < f.screen_w; ++x) {
        const int fx = x - f.left, fy = y - f.top;
        uint32_t want = 0;
        if (fx >= 0 && fy >= 0 && fx < f.w && fy < f.h) {
          const int idx = (fx + 2 * fy) % 4;
          if (idx != f.transparent) want = expected_bgr(idx);
        }
        EXPECT_EQ(bgr_at(s, x, y), want) << "frame " << f.w << "x" << f.h << " at " << x << "," << y;
      }
  }
}

// A hand-made file: header, screen descriptor with a two-colour table, one image descriptor, a tiny
// LZW stream and the trailer. Only the declared sizes are large.
std::string crafted_gif(int screen_w, int screen_h, int frame_w, int frame_h) {
  auto le16 = [](int v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  std::string g = "GIF89a" + le16(screen_w) + le16(screen_h) + std::string("\x80\x00\x00", 3);
  g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  g += "\x2C" + le16(0) + le16(0) + le16(frame_w) + le16(frame_h) + std::string(1, '\0');
  g += std::string("\x02\x02\x44\x01\x00", 5);  // code size 2, one block: clear, 1, end
  g += "\x3B";
  return g;
}

// Caps this process's address space at its present size plus `extra` bytes, so a large allocation
// fails (and, under the sanitizers, aborts the process).
void cap_address_space_growth(uint64_t extra) {
  std::ifstream status("/proc/self/status");
  std::string key;
  uint64_t kb = 0;
  while (status >> key && key != "VmSize:") status.ignore(1 << 20, '\n');
  status >> kb;
  rlimit r{kb * 1024 + extra, kb * 1024 + extra};
  setrlimit(RLIMIT_AS, &r);
}

TEST(GifDecode, HugeDeclaredSizesAreRefusedBeforeAllocation) {
  struct Case {
    const char* what;
    int screen_w, screen_h, frame_w, frame_h;
  } cases[] = {
      {"huge screen", 65535, 65535, 1, 1},
      {"huge frame on a small screen", 4, 4, 65535, 65535},
      {"frame of two gigapixels on a small screen", 4, 4, 65535, 32767},
      {"empty screen", 0, 4, 1, 1},
  };
  for (const Case& c : cases) {
    const std::string gif = crafted_gif(c.screen_w, c.screen_h, c.frame_w, c.frame_h);
    Surface s;
    EXPECT_FALSE(decode_gif(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), s)) << c.what;
    EXPECT_TRUE(s.pixels.empty()) << c.what;
    // Refused without taking the memory the sizes claim: a child process with little address space to
    // spare decodes it and ends normally.
    EXPECT_EXIT(
        {
          cap_address_space_growth(uint64_t(256) << 20);
          Surface t;
          const bool ok = decode_gif(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), t);
          std::_Exit(ok ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
  }
  // The same hand-made file with honest sizes decodes.
  const std::string small = crafted_gif(2, 2, 1, 1);
  Surface s;
  EXPECT_TRUE(decode_gif(reinterpret_cast<const uint8_t*>(small.data()), small.size(), s));
}

}  // namespace
}  // namespace kv::test
