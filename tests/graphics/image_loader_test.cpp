// The image loader end to end: loose files and archive entries of every kind decode to the original
// pixels, the tag settings reach the surface, reloads stay off the disk, the mask merge, the filters,
// JPEG mode and every load error with its exact title and text.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_writer.h"
#include "archive/spb.h"
#include "archive/resource_fixture.h"
#include "graphics/image_loader.h"
#include "support/jpeg_maker.h"
#include "script/error_report.h"

namespace kv::test {
namespace {

// Any failure to build the archive turns into an empty string, so that case then meets an empty
// arc.kva file.
std::string archive(const std::vector<ArchiveInput>& entries) { return build_archive(entries).value_or(""); }

// A small baseline JPEG of a flat colour.
std::string flat_jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // fill_all takes the colour as 0xBBGGRR, so red goes in the low byte; quality 95 keeps the flat
  // colour within a few levels after encoding.
  Surface s;
  s.create_blank(w, h, 24);
  s.fill_all(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
  return encode_jpeg(s, 95);
}

// got is a bgr_at value laid out as 0xBBGGRR. Each channel may differ by up to 3 to allow for JPEG
// rounding: flat_jpeg(16, 8, 200, 100, 50) is checked as b 50, g 100, r 200.
void expect_near(uint32_t got, uint8_t b, uint8_t g, uint8_t r) {
  EXPECT_NEAR(int(got >> 16), b, 3);
  EXPECT_NEAR(int((got >> 8) & 0xFF), g, 3);
  EXPECT_NEAR(int(got & 0xFF), r, 3);
}

// Every route must give back the same 13 x 7 pixels, and the surface keeps the specification
// exactly as written as its name, including its case and backslashes.
TEST(ImageLoader, EveryStorageGivesTheOriginalPixels) {
  const Surface original = pattern_surface(13, 7);
  const std::string bmp = encode_bmp(original);
  struct Case {
    const char* what;
    std::string spec;
    std::map<std::string, std::string> files;
    bool archives;
  } cases[] = {
      {"loose bmp, other case and slashes", "PICS\\Pat.bmp", {{"pics/pat.BMP", bmp}}, false},
      {"archive bmp as SPB", "pics\\pat.bmp", {{"arc.kva", archive({{"pics\\pat.bmp", 1, bmp}})}}, true},
      {"archive bmp as LZSS", "PICS/PAT.BMP", {{"arc.kva", archive({{"pics\\pat.bmp", 2, bmp}})}}, true},
      {"loose spb", "pat.spb", {{"pat.spb", spb_encode(original)}}, false},
      {"loose file before the archives", "pat.bmp",
       {{"pat.bmp", bmp}, {"arc.kva", archive({{"pat.bmp", 2, encode_bmp(pattern_surface(2, 2))}})}}, true},
      {"other extension through the file access path", "pat.dib", {{"arc.kva", archive({{"pat.dib", 2, bmp}})}}, true},
  };
  // Each case gets a fresh game folder, so files and archive settings from one case never reach
  // the next.
  for (const Case& c : cases) {
    ResourceGame g;
    for (const auto& [n, b] : c.files) g.write(n, b);
    // With archives off, arc.kva is never read. In the "loose file before the archives" case the
    // archive holds a 2 x 2 picture under the same name, so getting 13 x 7 back shows that the
    // loose file won.
    g.e().archive.enabled = c.archives;
    Surface s;
    // The .dib case is picked by its description text, since it checks an error instead of pixels.
    if (std::string(c.what).find("other extension") != std::string::npos) {
      // No decoder for .dib: the produced file is reported as unreadable, and removed again.
      try {
        load_image(g.e(), s, c.spec);
        ADD_FAILURE() << c.what;
      } catch (const ScriptError& err) {
        EXPECT_EQ(err.message, "ファイルpat.dibを開けません。");
      }
      // Extracting the archive entry leaves a file in temp_dir, and that file must be gone after
      // the failed decode.
      EXPECT_TRUE(std::filesystem::is_empty(g.e().app.temp_dir)) << c.what;
      continue;
    }
    load_image(g.e(), s, c.spec);
    ASSERT_FALSE(s.empty()) << c.what;
    EXPECT_EQ(s.width, 13) << c.what;
    EXPECT_EQ(s.height, 7) << c.what;
    EXPECT_EQ(s.pixels, original.pixels) << c.what;
    EXPECT_EQ(s.name, c.spec) << c.what;
  }
}

// An 8-bit BMP keeps its depth, its full 256-entry palette and its index bytes. The ":!7" tag
// turns index 7 into the key.
TEST(ImageLoader, PaletteBmpKeepsItsDepthAndPalette) {
  Surface pal;
  pal.create_blank(5, 3, 8);
  pal.palette[0] = 0x102030;
  pal.palette[7] = 0xA0B0C0;
  pal.row(1)[2] = 7;
  ResourceGame g;
  g.write("p.bmp", encode_bmp(pal));
  Surface s;
  load_image(g.e(), s, ":!7;p.bmp");
  EXPECT_EQ(s.bits, 8);
  EXPECT_EQ(s.palette.size(), 256u);
  EXPECT_EQ(s.palette[7], 0xA0B0C0u);
  EXPECT_EQ(s.row(1)[2], 7);
  EXPECT_EQ(s.trans_mode, kTransKey);
  EXPECT_EQ(s.key_index, 7);
}

// Tag l means left-up, and the cells section "/3,160,2" gives three cells 160 ms apart with anim
// mode 2, which is ping-pong. The 480-wide file therefore has 160-wide cells.
TEST(ImageLoader, TagSettingsReachTheSurface) {
  ResourceGame g;
  g.write("cursor0.bmp", pattern_bmp(480, 20));
  Surface s;
  load_image(g.e(), s, ":l/3,160,2;cursor0.bmp");
  EXPECT_EQ(s.trans_mode, kTransLeftUp);
  EXPECT_EQ(s.cell_count, 3);
  EXPECT_EQ(s.cell_interval, 160);
  EXPECT_EQ(s.anim_mode, kAnimPingPong);
  EXPECT_EQ(s.cell_width(), 160);

  Surface d;
  // A bracketed duration list replaces the single interval, which shows as cell_interval -1.
  load_image(g.e(), d, ":a/2,<100,500>,0;cursor0.bmp");
  EXPECT_EQ(d.cell_interval, -1);
  EXPECT_EQ(d.cell_durations, std::vector<int32_t>({100, 500}));
  EXPECT_EQ(d.cell_width(), 120);
}

// transmode in the define block sets the mode for pictures without a tag, a tag still overrides
// it, and an unknown transmode word is a syntax error.
TEST(ImageLoader, DefaultModeComesFromTransmode) {
  RunOptions o;
  o.files["a.bmp"] = pattern_bmp(2, 2);
  auto r = run_script("*define\ntransmode copy\ngame\n*start\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  Surface s;
  load_image(*r.engine, s, "a.bmp");
  EXPECT_EQ(s.trans_mode, kTransCopy);
  Surface t;
  load_image(*r.engine, t, ":r;a.bmp");
  EXPECT_EQ(t.trans_mode, kTransRightUp);

  auto bad = run_script("*define\ntransmode sideways\ngame\n*start\nend\n", o);
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->title, "構文エラー");
}

// A second load of the same name into the same surface does not read the file, which is shown by
// removing the file first. That load still resets current_cell to 0.
TEST(ImageLoader, ReloadingTheSamePictureNameStaysOffTheDisk) {
  ResourceGame g;
  const std::string path = g.write("a.bmp", pattern_bmp(4, 4));
  Surface s;
  load_image(g.e(), s, ":c/2,10,0;a.bmp");
  s.current_cell = 1;
  std::filesystem::remove(path);
  load_image(g.e(), s, ":c/2,10,0;a.bmp");
  EXPECT_FALSE(s.empty());
  EXPECT_EQ(s.current_cell, 0);
  // A filled surface forgets its name, so the same image specification reads the file again.
  s.fill_all(0);
  EXPECT_THROW(load_image(g.e(), s, ":c/2,10,0;a.bmp"), ScriptError);
}

// The mask merge puts the picture and the mask side by side, so 3 x 2 becomes 6 x 2 with 3-wide
// cells. The merged surface gets an empty name, so it is never taken for the plain picture when
// reloaded.
TEST(ImageLoader, MaskMergeMakesAnAlphaImageWithoutAName) {
  ResourceGame g;
  Surface pic = pattern_surface(3, 2);
  Surface mask;
  mask.create_blank(3, 2, 24);
  mask.fill_all(0xFFFFFF);
  g.write("pic.bmp", encode_bmp(pic));
  g.write("mask.bmp", encode_bmp(mask));
  Surface s;
  load_image(g.e(), s, ":mmask.bmp;pic.bmp");
  ASSERT_EQ(s.width, 6);
  EXPECT_EQ(s.trans_mode, kTransAlpha);
  EXPECT_TRUE(s.name.empty());
  EXPECT_EQ(s.cell_width(), 3);
  EXPECT_EQ(bgr_at(s, 2, 1), bgr_at(pic, 2, 1));
  EXPECT_EQ(bgr_at(s, 4, 1), 0xFFFFFFu);

  Surface multi;
  try {
    load_image(g.e(), multi, ":mmask.bmp/2,10,0;pic.bmp");
    FAIL();
  } catch (const ScriptError& err) {
    EXPECT_EQ(err.message, "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  }
}

// The filters scale each channel by value/255 and clamp at 0xFF: b128 halves 0x40 to 0x20, b510
// doubles it, and b10000 saturates. With ":c/3" the 6-wide picture has three 2-wide cells, so x =
// 5 lies in the third cell and is left as it was. Without a cells tag the whole picture is one
// cell.
TEST(ImageLoader, FiltersTouchOnlyTheFirstCell) {
  ResourceGame g;
  Surface flat;
  flat.create_blank(6, 2, 24);
  flat.fill_all(0x402010);  // r 0x10, g 0x20, b 0x40
  g.write("f.bmp", encode_bmp(flat));
  struct Case {
    const char* spec;
    uint32_t first, third;  // 0xBBGGRR at x = 0 and x = 5
  } cases[] = {
      {"<b128>:c/3,0,0;f.bmp", 0x201008, 0x402010},
      {"<b510>f.bmp", 0x804020, 0x804020},
      {"<b10000>f.bmp", 0xFFFFFF, 0xFFFFFF},
      {"<rgb255,0,510>f.bmp", 0x800010, 0x800010},
  };
  for (const Case& c : cases) {
    Surface s;
    load_image(g.e(), s, c.spec);
    EXPECT_EQ(bgr_at(s, 0, 1), c.first) << c.spec;
    EXPECT_EQ(bgr_at(s, 5, 1), c.third) << c.spec;
  }
  // An rgb filter on an 8-bit picture is refused. Brightness is accepted, and the last load passes
  // as long as it returns without throwing.
  Surface pal;
  pal.create_blank(2, 2, 8);
  g.write("p.bmp", encode_bmp(pal));
  Surface s;
  try {
    load_image(g.e(), s, "<rgb1,1,1>p.bmp");
    FAIL();
  } catch (const ScriptError& err) {
    EXPECT_EQ(err.message, "フルカラー画像以外ではフィルタはかけられません");
  }
  // Brightness on a palette picture stays inside its rows.
  load_image(g.e(), s, "<b300>p.bmp");
}

// Loose files decode under both .jpg and .jpeg. Inside an archive, c.jpg decodes but d.jpeg fails
// with a load error.
TEST(ImageLoader, JpegFromFileAndFromArchives) {
  ResourceGame g;
  const std::string jpg = flat_jpeg(16, 8, 200, 100, 50);
  g.write("a.jpg", jpg);
  g.write("b.jpeg", jpg);
  g.write("arc.kva", archive({{"c.jpg", 0, jpg}, {"d.jpeg", 0, jpg}}));
  g.e().archive.enabled = true;
  for (const char* spec : {"a.jpg", "b.jpeg", "c.jpg"}) {
    Surface s;
    load_image(g.e(), s, spec);
    ASSERT_EQ(s.width, 16) << spec;
    EXPECT_EQ(s.height, 8) << spec;
    expect_near(bgr_at(s, 3, 3), 50, 100, 200);
  }
  // In the archives only the last three characters count: "peg" has no decoder.
  Surface s;
  try {
    load_image(g.e(), s, "d.jpeg");
    FAIL();
  } catch (const ScriptError& err) {
    EXPECT_EQ(err.title, "ロードエラー");
  }
}

// With jpeg_mode on, a missing .bmp is tried again as .jpg, and the surface name becomes the
// retried specification with its tag kept. When the retry fails too, the title says JPEGMODE and
// the message is the retried name.
TEST(ImageLoader, JpegModeRetriesWithJpg) {
  ResourceGame g;
  g.write("bg.jpg", flat_jpeg(8, 8, 0, 0, 255));
  g.e().images.jpeg_mode = true;
  Surface s;
  load_image(g.e(), s, ":c;bg.bmp");
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.name, ":c;bg.jpg");
  Surface none;
  try {
    load_image(g.e(), none, "none.bmp");
    FAIL();
  } catch (const ScriptError& err) {
    EXPECT_EQ(err.title, "ロードエラー(JPEGMODE)");
    EXPECT_EQ(err.message, "none.jpg");
  }
}

TEST(ImageLoader, ErrorsAndTheirTexts) {
  const std::string bmp = pattern_bmp(2, 2);
  struct Case {
    const char* spec;
    bool archives;
    const char* title;
    const char* message;
  } cases[] = {
      {"<q>a.bmp", false, "タグエラー", "タグの指定がおかしいです。"},
      {":sText", false, "エラー", "画像タグ:sの次は色指定#rrggbbです。"},
      {":#12345x;a.bmp", false, "構文エラー",
       "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
      {"none.bmp", false, "ロードエラー", "ファイルnone.bmpを開けません。"},
      {"none.bmp", true, "エラー", "KVAアーカイブからファイルnone.bmpがみつかりません"},
      {"none.jpg", true, "エラー", "KVAアーカイブからファイルnone.jpgがみつかりません"},
      {"raw.bmp", true, "エラー", "BMPが圧縮されていません"},
      {"a.xyz", false, "ロードエラー", "ファイルa.xyzを開けません。"},
      {"bad.jpg", false, "エラー", "JPEGがロード出来ません。OLEが使えません"},
      {"bad.bmp", false, "エラー", "读取失败!"},
      {"\x83\x65.bmp", false, "ロードエラー", "ファイルテ.bmpを開けません。"},
  };
  for (const Case& c : cases) {
    ResourceGame g;
    g.write("a.xyz", bmp);
    g.write("bad.jpg", "not a picture");
    g.write("bad.bmp", "BM");
    g.write("arc.kva", archive({{"raw.bmp", 0, bmp}}));
    g.e().archive.enabled = c.archives;
    Surface s;
    try {
      load_image(g.e(), s, c.spec);
      ADD_FAILURE() << c.spec;
    } catch (const ScriptError& err) {
      EXPECT_EQ(err.title, c.title) << c.spec;
      EXPECT_EQ(err.message, c.message) << c.spec;
    }
  }
}

// In Blank mode a missing picture becomes a 2 x 2 surface whether or not archives are on. Under
// noloaderror, missing .bmp, .jpg and .png pictures leave the surface empty without throwing.
TEST(ImageLoader, MissingPicturesUnderSuppressionAndBlankMode) {
  for (bool archives : {false, true}) {
    ResourceGame g;
    g.write("arc.kva", archive({{"x", 0, "x"}}));
    g.e().archive.enabled = archives;
    Surface blank;
    load_image(g.e(), blank, "none.bmp", MissingImage::Blank);
    EXPECT_EQ(blank.width, 2) << archives;
    EXPECT_EQ(blank.height, 2);
    g.e().script.modes.noloaderror = true;
    for (const char* spec : {"none.bmp", "none.jpg", "none.png"}) {
      Surface s;
      EXPECT_NO_THROW(load_image(g.e(), s, spec)) << spec << archives;
      EXPECT_TRUE(s.empty());
    }
  }
}

// "*3" gives a one-pixel left-up placeholder. In the text tag, "$4" is replaced by string variable
// 4. The surface gets one cell per colour, three here, with alpha transparency and cells that
// never advance on their own, and it keeps the full specification as its name.
TEST(ImageLoader, LayerPlaceholderAndTextTag) {
  ResourceGame g;
  Surface layer;
  load_image(g.e(), layer, "*3");
  EXPECT_EQ(layer.width, 1);
  EXPECT_EQ(layer.trans_mode, kTransLeftUp);

  g.e().vars.str[4] = "Hi there";
  auto req = text_image_request(g.e(), ":s/20,20,0;#ffffff#ff0000#00ff00$4");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->text, "Hi there");
  Surface t;
  load_image(g.e(), t, ":s/20,20,0;#ffffff#ff0000#00ff00$4");
  EXPECT_EQ(t.text_image, 1);
  EXPECT_EQ(t.trans_mode, kTransAlpha);
  EXPECT_EQ(t.cell_count, 3);
  EXPECT_EQ(t.cell_interval, kCellNeverAdvances);
  EXPECT_EQ(t.anim_mode, kAnimNone);
  EXPECT_EQ(t.name, ":s/20,20,0;#ffffff#ff0000#00ff00$4");
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// This test loads the demo's real pictures with a directly built headless engine instead of
// running a script.
TEST(ImageLoader, DemoPicturesLoad) {
  Options o;
  o.headless = true;
  o.single_instance = false;
  // The exit sequence writes the player's files: into a temporary folder, not the source tree.
  TempDir saves;
  o.save_dir = saves.path();
  Engine e(platform::make_headless_platform(), o);
  prepare_folders(e, std::string(KV_SOURCE_DIR) + "/demo");
  Surface sky, ball;
  load_image(e, sky, "PICS\\sky.bmp");
  // The "#ff00ff" key tag sets key_r to 255, and the magenta corner pixel is still in the surface
  // data after loading.
  load_image(e, ball, ":#ff00ff/3,200,0;pics\\ball.bmp");
  EXPECT_EQ(sky.width, 160);
  EXPECT_EQ(ball.cell_width(), 32);
  EXPECT_EQ(ball.key_r, 255);
  EXPECT_EQ(bgr_at(ball, 0, 0), 0xFF00FFu);
  // exit_sequence writes its files into the TempDir chosen above, which the TempDir object removes
  // when the test ends.
  exit_sequence(e);
}

}  // namespace
}  // namespace kv::test
