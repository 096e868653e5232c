/*
 * Covers the image tools: merging a black render and a white render into a colour-plus-mask
 * picture (with trimming), the text of a neighbour-difference histogram, and BMP header bytes.
 * Also covers screenshot save commands and end-to-end runs whose screenshots or display are read
 * back pixel by pixel. Unit tests call the tools directly on surfaces built with solid and
 * set_pixel. End-to-end tests pass timed input lines and virtual files through RunOptions.
 */
#include <gtest/gtest.h>

#include "graphics/bmp_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "archive/file_resolver.h"
#include "graphics/image_tools.h"
#include "graphics/picture_writer.h"
#include "graphics_fixture.h"
#include "support/png_pixel.h"

namespace kv::test {
namespace {

TEST(Tools, AlphaPictureFromBlackAndWhiteRenders) {
  // Column 0 opaque red; column 1 black on black and white on white (fully transparent);
  // column 2 half-transparent grey.
  Surface black = solid(3, 2, {0, 0, 200});
  Surface white = solid(3, 2, {0, 0, 200});
  for (int y = 0; y < 2; ++y) {
    set_pixel(black, 1, y, {0, 0, 0});
    set_pixel(white, 1, y, {255, 255, 255});
    set_pixel(black, 2, y, {10, 10, 10});
    set_pixel(white, 2, y, {130, 130, 130});
  }
  // The output width doubles to 6, with the colour half in columns 0-2 and the mask in columns
  // 3-5. The mask value is the white render minus the black render, so equal renders give 0
  // (opaque).
  const Surface out = build_alpha_picture(black, white, false);
  ASSERT_EQ(out.width, 6);
  EXPECT_EQ(pixel(out, 0, 0), (Bgr{0, 0, 200}));
  EXPECT_EQ(pixel(out, 3, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixel(out, 4, 1), (Bgr{255, 255, 255}));
  // Column 2's mask is 130-10 = 120.
  EXPECT_EQ(pixel(out, 5, 1), (Bgr{120, 120, 120}));
}

TEST(Tools, TrimRemovesTransparentColumnPairsAndTopRows) {
  Surface black = solid(6, 4, {0, 0, 0});
  set_pixel(black, 2, 2, {0, 0, 255});  // the one opaque pixel (equal in both renders)
  Surface white = solid(6, 4, {255, 255, 255});
  set_pixel(white, 2, 2, {0, 0, 255});
  // Transparent columns are removed in pairs from both edges and transparent rows from the top.
  // Six columns lose pairs (0,5) and (1,4), leaving colour columns 2-3 plus their 2 mask columns,
  // so the width is 4.
  const Surface out = build_alpha_picture(black, white, true);
  // Pairs (0,5) and (1,4) are clear; (2,3) is not. Rows 0 and 1 are clear.
  ASSERT_EQ(out.width, 4);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(pixel(out, 0, 0), (Bgr{0, 0, 255}));
  // The kept mask beside the opaque pixel is black, which means opaque.
  EXPECT_EQ(pixel(out, 2, 0), (Bgr{0, 0, 0}));
}

TEST(Tools, HistogramCountsEveryDifference) {
  Surface s = solid(2, 1, {10, 20, 30});
  set_pixel(s, 1, 0, {15, 20, 25});
  // Plane 0: 10-0, 15-10; plane 1: 20, 0; plane 2: 30, -5.
  EXPECT_EQ(difference_histogram(s, "p.bmp"),
            "\"p.bmp\" 解析結果\n-5 = 1\n0 = 1\n5 = 1\n10 = 1\n20 = 1\n30 = 1\n");
}

TEST(Tools, BmpWriterHeader) {
  Surface s = solid(3, 2, {1, 2, 3});
  const std::string text = encode_bmp(s);
  const std::vector<uint8_t> b(text.begin(), text.end());
  // Each 3-pixel row is 9 bytes, padded to 12, so the file is 54 + 24 = 78 bytes.
  ASSERT_EQ(b.size(), 54u + 12 * 2);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(b[2], 54 + 24);
  EXPECT_EQ(b[10], 54);
  EXPECT_EQ(b[18], 3);
  EXPECT_EQ(b[28], 24);
  EXPECT_EQ(b[54], 1);  // first pixel of the bottom row: blue
  for (int k = 34; k < 38; ++k) EXPECT_EQ(b[size_t(k)], 0) << "image size byte " << k;
  Surface p;
  p.create_blank(4, 1, 8);
  // An 8-bit picture carries 1024 palette bytes, so the data offset 1078 is written little-endian
  // as the bytes 54 and 4.
  EXPECT_EQ(uint8_t(encode_bmp(p)[10]), (54 + 1024) % 256);  // 256-entry palette: offset 1078
  EXPECT_EQ(uint8_t(encode_bmp(p)[11]), (54 + 1024) / 256);
}

// `savescreenshot` writes the screenshot and releases it; a second save has no picture and writes
// no file, as does a save after `deletescreenshot`. `savescreenshot2` keeps the picture.
TEST(Tools, ScreenshotFilesOnlyForAPicture) {
  auto r = run_script(game_body("getscreenshot 32,24\nsavescreenshot2 \"a.bmp\"\nsavescreenshot \"b.bmp\"\n"
                                "savescreenshot \"c.bmp\"\ngetscreenshot 8,8\ndeletescreenshot\n"
                                "savescreenshot2 \"d.bmp\"\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  const std::string dir = r.engine->app.program_dir;
  for (const char* name : {"a.bmp", "b.bmp"}) {
    Surface s;
    ASSERT_TRUE(load_bmp_file(s, dir + name)) << name;
    EXPECT_EQ(s.width, 32) << name;
  }
  // c.bmp follows a savescreenshot that already released the picture, and d.bmp follows
  // deletescreenshot.
  for (const char* name : {"c.bmp", "d.bmp"}) EXPECT_FALSE(read_whole_file(dir + name)) << name;
}

TEST(EndToEnd, ScreenshotsShowTheComposedScene) {
  TempDir shots;
  RunOptions o;
  // The input lines take screenshots at 100 ms, over the red background, and at 2500 ms, after the
  // 500 ms blue transition has ended.
  o.input = "at 100 shot " + shots.path() + "/a.png\nat 2500 shot " + shots.path() + "/b.png\n";
  auto r = run_script(game_body(
                          "bg #ff0000,1\n"
                          "wait 1000\n"
                          "bg #0000ff,10,500\n"
                          "bar 0,50,0,0,100,10,100,#00ff00\n"
                          "print 1\n"
                          "wait 2000\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(png_pixel(shots.path() + "/a.png", 320, 240), (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(png_pixel(shots.path() + "/b.png", 320, 240), (std::array<uint8_t, 3>{0, 0, 255}));
  // Bar 0 has value 50 of a maximum of 100 over a width of 100, so it fills x 0-49. Pixel (10,5)
  // is green and (60,5) shows the blue background.
  EXPECT_EQ(png_pixel(shots.path() + "/b.png", 10, 5), (std::array<uint8_t, 3>{0, 255, 0}));
  EXPECT_EQ(png_pixel(shots.path() + "/b.png", 60, 5), (std::array<uint8_t, 3>{0, 0, 255}));
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST(EndToEnd, DemoSceneTourRuns) {
  auto tour = read_whole_file(std::string(KV_SOURCE_DIR) + "/demo/30.txt");
  ASSERT_TRUE(tour);
  RunOptions o;
  // The demo script is served as a virtual file, so its *demo_scene label is reachable by gosub.
  o.files = {{"30.txt", *tour}};
  auto r = run_script("*define\ngame\n*start\ngosub *demo_scene\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(pixel(r.engine->graphics.display, 5, 5), (Bgr{0, 0, 0}));
}

}  // namespace
}  // namespace kv::test
