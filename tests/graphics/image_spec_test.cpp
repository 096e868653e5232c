// The image specification grammar: filter prefix, tag letters, cells with per-cell durations, the
// text tag, and the refusals.
#include <gtest/gtest.h>

#include "graphics/image_spec.h"

namespace kv {
namespace {

TEST(ImageSpec, TagGrammar) {
  struct Case {
    const char* spec;
    int mode;  // -1: none given (the default mode applies)
    int cells, interval, anim;
    std::vector<int32_t> durations;
    const char* file;
  } cases[] = {
      {":l/3,160,2;cursor0.bmp", 0, 3, 160, 2, {}, "cursor0.bmp"},
      {":a/2,<100,500>,0;x.bmp", 1, 2, -1, 0, {100, 500}, "x.bmp"},
      {":c/4,0,3;x.bmp", 3, 4, 0xFFFFFF, 3, {}, "x.bmp"},
      {":r;y.bmp", 4, 1, 0, 0, {}, "y.bmp"},
      {":  \tl;sp.bmp", 0, 1, 0, 0, {}, "sp.bmp"},
      {"plain\\name.bmp", -1, 1, 0, 0, {}, "plain\\name.bmp"},
      {":z;q.bmp", -1, 1, 0, 0, {}, "q.bmp"},              // unknown letter: default mode
      {":/2,50,1;q.bmp", -1, 2, 50, 1, {}, "q.bmp"},       // cells without a letter
      {":lxx/2,5,0yy;a;b.bmp", 0, 2, 5, 0, {}, "a;b.bmp"},  // other characters skipped; first ';' ends
      {":a/0,10,0;z.bmp", 1, 1, 10, 0, {}, "z.bmp"},       // at least one cell
      {":!12;pal.bmp", 2, 1, 0, 0, {}, "pal.bmp"},
      // A second cells section replaces the first as a whole: the durations are always the count's.
      {":l/2,<1,2>,0/3,<4,5,6>,1;a.bmp", 0, 3, -1, 1, {4, 5, 6}, "a.bmp"},
      {":l/3,<1,2,3>,0/2,<4,5>,0;a.bmp", 0, 2, -1, 0, {4, 5}, "a.bmp"},
      {":l/2,<1,2>,0/3,300,0;a.bmp", 0, 3, 300, 0, {}, "a.bmp"},
  };
  for (const Case& c : cases) {
    ImageSpec p = parse_image_spec(c.spec);
    ASSERT_EQ(p.error, ImageSpecError::None) << c.spec;
    EXPECT_EQ(p.trans_mode.value_or(-1), c.mode) << c.spec;
    EXPECT_EQ(p.cell_count, c.cells) << c.spec;
    EXPECT_EQ(p.cell_interval, c.interval) << c.spec;
    EXPECT_EQ(p.anim_mode, c.anim) << c.spec;
    EXPECT_EQ(p.cell_durations, c.durations) << c.spec;
    EXPECT_EQ(p.file, c.file) << c.spec;
  }
}

TEST(ImageSpec, KeyColourMaskAndFilters) {
  ImageSpec k = parse_image_spec(":#ff8001;k.bmp");
  EXPECT_EQ(k.trans_mode, 2);
  EXPECT_EQ(std::vector<int>({k.key_r, k.key_g, k.key_b}), std::vector<int>({255, 128, 1}));
  EXPECT_EQ(parse_image_spec(":!7;k.bmp").key_index, 7);

  ImageSpec m = parse_image_spec(":mmask.bmp;pic.bmp");
  EXPECT_EQ(m.tag, 'm');
  EXPECT_EQ(m.trans_mode, 3);
  EXPECT_EQ(m.mask_file, "mask.bmp");
  EXPECT_EQ(m.file, "pic.bmp");
  EXPECT_EQ(parse_image_spec(":mm.bmp/2,1,0;p.bmp").cell_count, 2);

  ImageSpec f = parse_image_spec("<b128, ,RGB10,20,30>:c;f.bmp");
  EXPECT_EQ(f.brightness, 128);
  EXPECT_EQ(f.filter_r, 10);
  EXPECT_EQ(f.filter_g, 20);
  EXPECT_EQ(f.filter_b, 30);
  EXPECT_EQ(f.file, "f.bmp");
  EXPECT_EQ(parse_image_spec("<B510>f.bmp").file, "f.bmp");

  EXPECT_TRUE(parse_image_spec("*layer").layer);
}

TEST(ImageSpec, TextTag) {
  ImageSpec p = parse_image_spec(":s/24,26,-2,+1;#ffffff#00ff00Hello");
  ASSERT_EQ(p.error, ImageSpecError::None);
  ASSERT_TRUE(p.text);
  EXPECT_TRUE(p.text->size_given);
  EXPECT_EQ(p.text->width, 24);
  EXPECT_EQ(p.text->height, 26);
  EXPECT_EQ(p.text->spacing, -2);
  EXPECT_EQ(p.text->type, 1);
  EXPECT_EQ(p.text->colours, std::vector<uint32_t>({0xFFFFFF, 0x00FF00}));
  EXPECT_EQ(p.text->text, "Hello");
  EXPECT_EQ(p.trans_mode, 1);

  ImageSpec plain = parse_image_spec(":s#123456$5");
  ASSERT_TRUE(plain.text);
  EXPECT_FALSE(plain.text->size_given);
  EXPECT_FALSE(plain.text->type);
  EXPECT_EQ(plain.text->text, "$5");

  // At most eleven colours; a twelfth starts the text.
  std::string many = ":s";
  for (int i = 0; i < 12; ++i) many += "#000000";
  EXPECT_EQ(parse_image_spec(many + "t").text->colours.size(), 11u);
  EXPECT_EQ(parse_image_spec(many + "t").text->text, "#000000t");
}

TEST(ImageSpec, Refusals) {
  struct Case {
    const char* spec;
    ImageSpecError error;
  } cases[] = {
      {"<x>a.bmp", ImageSpecError::Tag},
      {"<b128", ImageSpecError::Tag},
      {"<rb1,2,3>a.bmp", ImageSpecError::Tag},
      {"<rgb1,2>a.bmp", ImageSpecError::Tag},
      {"<b-5>a.bmp", ImageSpecError::Tag},
      {":l/3;a.bmp", ImageSpecError::Tag},
      {":l/3,100;a.bmp", ImageSpecError::Tag},
      {":a/2,<100,500,0;x.bmp", ImageSpecError::Tag},
      {":a/3,<100,500>,0;x.bmp", ImageSpecError::Tag},
      {":a/2,<100", ImageSpecError::Tag},
      {":l/3,160,2", ImageSpecError::Tag},  // no ';' before a file name
      {":lcursor.bmp", ImageSpecError::Tag},
      {":s/24,26;#ffffffA", ImageSpecError::Tag},
      {":s/24,26,0#ffffffA", ImageSpecError::Tag},
      {":sHello", ImageSpecError::TextColour},
      {":s", ImageSpecError::TextColour},
      {":s#12345gA", ImageSpecError::Colour},
      {":s#fff", ImageSpecError::Colour},
      {":#12;a.bmp", ImageSpecError::Colour},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_image_spec(c.spec).error, c.error) << c.spec;

  // A cells section that does not read to its end leaves the earlier values: never a duration list
  // that does not match the cell count beside it.
  for (const char* spec : {":l/3,<1,2", ":l/2,<1,2>,0/3,<1;a.bmp", ":l/2,<1,2>,0/3,<1,2,3>;a.bmp"}) {
    ImageSpec p = parse_image_spec(spec);
    EXPECT_EQ(p.error, ImageSpecError::Tag) << spec;
    if (p.cell_interval == -1) EXPECT_EQ(p.cell_durations.size(), size_t(p.cell_count)) << spec;
  }
}

TEST(ImageSpec, JpegRetryName) {
  EXPECT_EQ(jpeg_retry_name("a.bmp"), "a.jpg");
  EXPECT_EQ(jpeg_retry_name(":c;dir.x\\a.bmp"), ":c;dir.x\\a.jpg");
  EXPECT_EQ(jpeg_retry_name("a.mp"), "a.pg");
  EXPECT_EQ(jpeg_retry_name("a.png"), "a.gng");
  EXPECT_EQ(jpeg_retry_name("noext"), "noext");
  EXPECT_EQ(jpeg_retry_name("a."), "a.");
}

}  // namespace
}  // namespace kv
