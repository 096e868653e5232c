// The saved-game layout: field order, tolerance of short files, the user string at the end.
#include <gtest/gtest.h>

#include "persist/byte_io.h"
#include "persist/global_files.h"
#include "persist/save_format.h"

namespace kv::test {
namespace {

// Every field gets a value other than its default, including negatives and entries far into their
// blocks (sprite 999, bar 99, scaled 255). A field read from the wrong offset then fails a check
// below.
SaveData sample() {
  SaveData d;
  d.bold = 1;
  d.text_r = 10;
  d.text_b = 20;
  d.text_g = 30;
  d.cursor_name = {"a.bmp", "b.bmp"};
  d.window = {1, 2, 3, 4, 5, 6, 7, 8, -1, 10, 11, 12, 13, 14};
  d.window_image = "win.bmp";
  d.background = "*bgcpy";
  d.standing_name[1] = "c.bmp";
  d.standing_alpha = {255, 128, 0};
  d.sprites[999] = {"last.bmp", -5, 7, 1, 2, 200};
  d.num = {1, -2, 3};
  d.str = {"x", "", "\x82\xa0"};
  d.stack = {100, 5, 10, 1, -200};
  d.sound.midi_file = "m.mid";
  d.sound.cd_track = -1;
  d.bars[99] = {1, 2, 3, 4, 5, 6, 7};
  d.array_data = {9, 8, 7, 6};
  d.sound.intro_file = "intro.ogg";
  d.ruby_face = "face";
  d.scaled[255] = {"rot.bmp", 1, 2, 3, 4, 5, 6, 7, 8};
  d.flags = {1, 0, 1, 1, 0, 1};
  d.pages = {"page one", "page two"};
  d.tags = {"", "tag"};
  d.lines = 12;
  d.colons = 2;
  return d;
}

TEST(SaveFormat, EveryFieldComesBackInItsPlace) {
  const SaveData d = sample();
  std::string bytes;
  encode_snapshot(d, bytes);
  encode_snapshot_tail(d, bytes);
  // Both halves go into one buffer, as a file holds them. The 3 matches the three numbers in
  // sample(); an empty file decoded with 3 still yields three zeros.
  const SaveData r = decode_save(bytes, 3, {2, 2});
  EXPECT_EQ(r.bold, 1);
  EXPECT_EQ(r.text_b, 20);
  EXPECT_EQ(r.cursor_name[1], "b.bmp");
  EXPECT_EQ(r.window, d.window);
  EXPECT_EQ(r.background, "*bgcpy");
  EXPECT_EQ(r.standing_name[1], "c.bmp");
  EXPECT_EQ(r.standing_alpha, d.standing_alpha);
  EXPECT_EQ(r.sprites[999].name, "last.bmp");
  EXPECT_EQ(r.sprites[999].alpha, 200);
  EXPECT_EQ(r.num, d.num);
  EXPECT_EQ(r.str, d.str);
  EXPECT_EQ(r.stack, d.stack);
  EXPECT_EQ(r.sound.midi_file, "m.mid");
  EXPECT_EQ(r.bars[99], d.bars[99]);
  EXPECT_EQ(r.array_data, d.array_data);
  EXPECT_EQ(r.sound.intro_file, "intro.ogg");
  EXPECT_EQ(r.ruby_face, "face");
  EXPECT_EQ(r.scaled[255].name, "rot.bmp");
  EXPECT_EQ(r.scaled[255].additive, 8);
  EXPECT_EQ(r.flags, d.flags);
  EXPECT_EQ(r.pages, d.pages);
  EXPECT_EQ(r.tags, d.tags);
  EXPECT_EQ(r.lines, 12);
  EXPECT_EQ(r.colons, 2);
  // Only a complete file sets has_position; the cut-file test below expects it false even one byte
  // short.
  EXPECT_TRUE(r.has_position);
}

TEST(SaveFormat, FixedLayoutStartsAsStored) {
  // Version, bold, shadow, lookback length, rmode, red, blue, green: little-endian 32-bit integers.
  SaveData d;
  d.bold = 1;
  d.text_r = 0x01020304;
  std::string bytes;
  encode_snapshot(d, bytes);
  // Bytes 0-3 hold the default version 1 and bytes 4-7 bold 1. Shadow, lookback length and rmode
  // are zero. Red 0x01020304 sits at bytes 20-23 low byte first, as 04 03 02 01.
  const std::string head("\x01\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x04\x03\x02\x01", 24);
  EXPECT_EQ(bytes.substr(0, 24), head);
  // The whole fixed part for a border of 0 and no arrays: every block at its width.
  const size_t strings = 2 + 1 + 1 + 1 + 3 + 1000 + 2 + 1 + 1 + 2 + 1 + 256;
  const size_t ints = 8 + 2 + 14 + 6 + 12 + 5000 + 1 + 5 + 5 + 1 + 2 + 1300 + 3 + 2 + 3 + 1 + 2048 + 6;
  // Every string here takes one byte and every integer four: 1271 string bytes plus 4 × 8419 gives
  // 34,947 bytes.
  EXPECT_EQ(bytes.size(), strings + 4 * ints);
}

TEST(SaveFormat, ShortAndVersionZeroFilesReadAsZeroAndEmpty) {
  SaveData d = sample();
  std::string bytes;
  encode_snapshot(d, bytes);
  encode_snapshot_tail(d, bytes);
  for (size_t cut : {size_t(0), size_t(3), size_t(100), bytes.size() / 2, bytes.size() - 1}) {
    const SaveData r = decode_save(std::string_view(bytes).substr(0, cut), 3, {2, 2});
    EXPECT_FALSE(r.has_position) << cut;
  }
  EXPECT_EQ(decode_save("", 3, {}).num, (std::vector<int32_t>{0, 0, 0}));
  // Version 0 has no bars: the reserved field follows the modes directly.
  SaveData v0;
  v0.version = 0;
  v0.sprites_hidden = 1;
  v0.bars[0] = {5, 5, 5, 5, 5, 5, 5};
  std::string b0;
  encode_snapshot(v0, b0);
  // sprites_hidden coming back as 1 shows the field after the bars is not shifted. The bars read
  // as zero although v0 set them, since version 0 writes none.
  const SaveData r0 = decode_save(b0, 0, {});
  EXPECT_EQ(r0.sprites_hidden, 1);
  EXPECT_EQ(r0.bars[0][0], 0);
}

TEST(SaveFormat, UserStringFromTheEnd) {
  struct Case {
    std::string bytes, text;
    bool found;
  };
  // The last quoted string before the final `*` wins. Without a trailing `*`, with a lone quote or
  // with no quote, nothing is found and `out` stays empty.
  const Case cases[] = {
      {"xxxx\"hello\"*", "hello", true},
      {"xxxx\"\"*", "", true},
      {"xxxx\"a\"*\"b c\"*", "b c", true},
      {"xxxx\"hello\"", "", false},
      {"\"*", "", false},
      {"no quote*", "", false},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(find_user_string(c.bytes, out), c.found) << c.bytes;
    EXPECT_EQ(out, c.text) << c.bytes;
  }
}

TEST(SaveFormat, LogFileFormat) {
  NameLog log;
  log.add("bg/a.bmp");
  log.add("BG\\A.BMP");
  log.add("x");
  // The two spellings of one path count once, stored in capitals with backslashes, so the count is
  // 2; `x` becomes `X`.
  const std::string bytes = encode_log(log);
  std::string expected = "2\n\"";
  // The layout is the count, a newline, then each name between plain quotes with every byte XORed
  // with kLogKey.
  for (char c : std::string("BG\\A.BMP")) expected += char(uint8_t(c) ^ kLogKey);
  expected += "\"\"";
  expected += char('X' ^ kLogKey);
  expected += '"';
  EXPECT_EQ(bytes, expected);
  NameLog back;
  decode_log(bytes, back);
  EXPECT_EQ(back.names, log.names);
  // Lookup under code page 932 still finds the original lowercase, forward-slash spelling.
  EXPECT_TRUE(back.contains("bg/a.bmp", CodePage(932)));
  // A damaged log keeps what it can read.
  decode_log("5\n\"" + std::string(1, char('A' ^ kLogKey)) + "\"\"unterminated", back);
  EXPECT_EQ(back.names, std::vector<std::string>{"A"});
}

TEST(SaveFormat, EnvironmentFieldsInOrder) {
  EnvData env;
  env.fullscreen = 1;
  env.font_face = "Face";
  env.voice_att = 50;
  env.save_dir = "saves";
  env.auto_time = 99999;
  const std::string bytes = encode_env(env);
  // The file holds eleven four-byte integers and three strings, each one byte longer than its
  // text: `Face` 5, an empty one 1, `saves` 6.
  EXPECT_EQ(bytes.size(), 4u * 11 + 5 + 1 + 6);
  const EnvData r = decode_env(bytes);
  EXPECT_EQ(r.voice_att, 50);
  EXPECT_EQ(r.save_dir, "saves");
  EXPECT_EQ(r.auto_time, 99999);
  // A short file: the missing fields read as 0 and empty.
  const EnvData s = decode_env(bytes.substr(0, 8));
  EXPECT_EQ(s.fullscreen, 1);
  EXPECT_EQ(s.text_speed, 0);
  EXPECT_EQ(s.save_dir, "");
}

}  // namespace
}  // namespace kv::test
