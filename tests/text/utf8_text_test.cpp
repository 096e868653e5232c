// UTF-8 games: a script in 0.utf (or a .txt script with --codepage utf-8) shows its characters in
// whole cells and ASCII in half cells, breaks lines by the kinsoku rules, finds files by UTF-8
// names, counts strings in half cells and survives malformed bytes.
#include <gtest/gtest.h>
#include <png.h>

#include "engine/options.h"
#include "script/codepage.h"
#include "support/harness.h"
#include "text/font.h"
#include "text/text_window.h"

namespace kv::test {
namespace {

// The default window: origin (21, 16), pitch 26 x 28, 23 cells by 13 lines, glyphs 26 x 26.
constexpr int kOx = 21, kOy = 16, kPitch = 26, kLinePitch = 28;

// Runs `body` as the *start of a UTF-8 game in 0.utf, with more files beside it.
RunResult run_utf(const std::string& body, std::map<std::string, std::string> files = {}, RunOptions o = {}) {
  auto dir = std::make_unique<TempDir>();
  dir->write("0.utf", game_body(body));
  for (const auto& [name, bytes] : files) dir->write(name, bytes);
  RunResult r = run_game(dir->path(), o);
  r.dir = std::move(dir);
  return r;
}

std::pair<int, int> cursor(const RunResult& r) { return {(r.num(1) - kOx) / kPitch, (r.num(2) - kOy) / kLinePitch}; }

// The text alpha layer of one cell (column, line).
std::vector<uint8_t> cell_alpha(const Engine& e, int column, int line) {
  const TextState& t = e.text;
  std::vector<uint8_t> out;
  for (int y = kOy + line * kLinePitch; y < kOy + line * kLinePitch + 26; ++y)
    for (int x = kOx + column * kPitch; x < kOx + column * kPitch + 26; ++x) out.push_back(t.alpha_layer[size_t(y * t.layer_w + x)]);
  return out;
}

int ink(const std::vector<uint8_t>& cell) {
  int n = 0;
  for (uint8_t a : cell) n += a > 0;
  return n;
}

TEST(Utf8Script, ZeroUtfMakesTheGameUtf8AndNamesItsFile) {
  auto r = run_utf("mov $1,\"x\"\nend");
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_TRUE(r.engine->codepage.utf8());
  // A script error names the .utf file.
  auto bad = run_utf("\n\nfrobnicate");
  ASSERT_TRUE(bad.error.has_value());
  EXPECT_NE(bad.error->location.find("0.utf line:"), std::string::npos) << bad.error->location;
  // 0.txt wins over 0.utf, as plain files always win in their order.
  TempDir both;
  both.write("0.txt", game_body("mov %1,1"));
  both.write("0.utf", game_body("mov %1,2"));
  auto t = run_game(both.path());
  ASSERT_TRUE(t.ok()) << describe(t);
  EXPECT_EQ(t.num(1), 1);
  EXPECT_FALSE(t.engine->codepage.utf8());
}

TEST(Utf8Script, CellsOfMixedTextAndMalformedBytes) {
  struct Case {
    const char* what;
    std::string line;
    int column, line_no;
  };
  const std::string A = "あ", I = "い";
  std::string a22;
  for (int k = 0; k < 22; ++k) a22 += A;
  const Case cases[] = {
      {"each character outside ASCII is one cell", "あいう漢字/", 5, 0},
      // (A line that begins with an ASCII letter is a command: these begin with a wide character.)
      {"two ASCII letters share a cell", A + "ab" + A + "/", 3, 0},
      {"an ASCII letter takes half a cell, also before a wide character", A + "a" + A + "bc/", 3, 0},
      {"a four-byte character is one cell", "\xF0\x9F\x98\x80" + A + "/", 2, 0},
      {"a stray byte is one replacement cell", "\xFF" + A + "/", 2, 0},
      {"a cut sequence: each byte one cell", "\xE3\x81" + A + "/", 3, 0},
      {"an overlong form is no character", "\xC0\xAF" + A + "/", 3, 0},
      {"a cut sequence at the line end", A + "\xE3\x81", 0, 1},
      {"a full line wraps", a22 + I + "/", 0, 1},
      {"、 may not begin a line: the character before it goes along", a22 + A + "、/", 2, 1},
      {"without kinsoku the line is filled", "kinsoku off\n" + a22 + A + "、/", 1, 1},
  };
  for (const Case& c : cases) {
    auto r = run_utf("textspeed 0\n" + c.line + "\ngetcursorpos %1,%2");
    ASSERT_TRUE(r.ok()) << c.what << "\n" << describe(r);
    EXPECT_EQ(cursor(r), std::make_pair(c.column, c.line_no)) << c.what;
  }
}

TEST(Utf8Script, BytesAfterTheLastCompleteCharacterAreNeverRead) {
  // A lead byte at the very end of the script and inside a string: no crash, no endless loop.
  for (const std::string& tail : {std::string("\xE3"), std::string("\xF0\x9F"), std::string("\xE3" "a")}) {
    TempDir dir;
    dir.write("0.utf", game_body("textspeed 0\nmov $1,\"" + tail + "\"\nlen %1,$1\n$1/\n" + tail));
    auto r = run_game(dir.path());
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.str(1), tail);
  }
}

// The glyphs of a UTF-8 game are the glyphs of the same text in the double-byte code page: the
// characters decode to the same code points and the font draws them (no boxes, no blanks).
TEST(Utf8Script, JapaneseAndChineseDrawTheGlyphsOfTheDoubleByteGames) {
  struct Case {
    const char* utf8;
    int codepage;
  };
  const Case cases[] = {{"日本語のテキスト", 932}, {"简体中文显示", 936}};
  for (const Case& c : cases) {
    const std::string native = CodePage(c.codepage).from_utf8(c.utf8);
    ASSERT_NE(native, c.utf8);
    auto u = run_utf("textspeed 0\n" + std::string(c.utf8) + "/");
    ASSERT_TRUE(u.ok()) << describe(u);
    RunOptions o;
    o.codepage = c.codepage;
    auto d = run_script(game_body("textspeed 0\n" + native + "/"), o);
    ASSERT_TRUE(d.ok()) << describe(d);
    const int n = int(CodePage(kUtf8CodePage).width(c.utf8) / 2);
    std::vector<std::vector<uint8_t>> seen;
    for (int k = 0; k < n; ++k) {
      std::vector<uint8_t> cu = cell_alpha(*u.engine, k, 0);
      EXPECT_GT(ink(cu), 15) << c.utf8 << " cell " << k;
      EXPECT_EQ(cu, cell_alpha(*d.engine, k, 0)) << c.utf8 << " cell " << k;
      for (const auto& s : seen) EXPECT_NE(cu, s) << c.utf8 << " cell " << k << " looks like an earlier one";
      seen.push_back(cu);
    }
    EXPECT_EQ(ink(cell_alpha(*u.engine, n, 0)), 0);
  }
}

TEST(Utf8Script, MalformedBytesShowTheReplacementCharacter) {
  auto r = run_utf("textspeed 0\n\xFF\x80/");
  ASSERT_TRUE(r.ok()) << describe(r);
  auto real = run_utf("textspeed 0\n\xEF\xBF\xBD\xEF\xBF\xBD/");
  ASSERT_TRUE(real.ok()) << describe(real);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(cell_alpha(*r.engine, k, 0), cell_alpha(*real.engine, k, 0)) << k;
}

TEST(Utf8Script, CodepageOptionForcesUtf8ForTxtScripts) {
  RunOptions o;
  o.codepage = kUtf8CodePage;
  auto r = run_script(game_body("textspeed 0\n日本語/\ngetcursorpos %1,%2\nlen %3,\"日本語\""), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(cursor(r), std::make_pair(3, 0));
  EXPECT_EQ(r.num(3), 6);
  // The same bytes read as Shift_JIS are nine bytes of something else.
  auto sjis = run_script(game_body("len %3,\"日本語\""));
  EXPECT_EQ(sjis.num(3), 9);
}

TEST(Utf8Script, StringFunctionsCountHalfCellsAndNeverCutACharacter) {
  struct Case {
    const char* what;
    std::string body;
    std::string expected;  // $1
  };
  const Case cases[] = {
      {"len: a wide character counts 2, ASCII 1", "len %1,\"aあb漢\":itoa $1,%1", "6"},
      {"mid of wide characters", "mid $1,\"あいうえ\",2,4", "いう"},
      {"mid mixed", "mid $1,\"aあbい\",1,3", "あb"},
      {"mid starting inside a character skips it", "mid $1,\"あいう\",1,4", "い"},
      {"mid ending inside a character leaves it out", "mid $1,\"あいう\",0,3", "あ"},
      {"mid beyond the end", "mid $1,\"あい\",4,2", ""},
      {"mid takes what is there", "mid $1,\"あい\",2,100", "い"},
      {"split at an ASCII delimiter", "split \"あ,いう,え\",\",\",$1,$2,$3", "あ"},
      {"split at a wide delimiter", "split \"あ、いう、え\",\"、\",$2,$1,$3", "いう"},
      {"itoa2 gives full-width digits in UTF-8", "itoa2 $1,-12", "－１２"},
  };
  for (const Case& c : cases) {
    auto r = run_utf(c.body);
    ASSERT_TRUE(r.ok()) << c.what << "\n" << describe(r);
    EXPECT_EQ(r.str(1), c.expected) << c.what;
  }
  auto bad = run_utf("split \"abc\",\"ab\",$1");
  ASSERT_TRUE(bad.error.has_value());
  EXPECT_EQ(bad.error->message, "splitの分割文字は一文字です");
}

TEST(Utf8Script, LookbackAndExpansionsKeepUtf8) {
  RunOptions o;
  o.autoclick_ms = 50;
  auto r = run_utf("textspeed 0\nmov %2,7\nmov $3,\"漢字\"\n値は%2、$3です\\\n", {}, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(lookback_page(*r.engine, 1), "値は７、漢字です");
}

void write_png(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = uint32_t(w);
  img.height = uint32_t(h);
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
  for (size_t k = 0; k < px.size(); k += 3) px[k] = r, px[k + 1] = g, px[k + 2] = b;
  ASSERT_TRUE(png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr));
}

TEST(Utf8Script, FindsFilesByUtf8Names) {
  TempDir dir;
  dir.write("画像/readme", "");
  write_png(dir.path() + "/表示.png", 7, 5, 10, 20, 30);
  write_png(dir.path() + "/画像/立ち絵.png", 3, 4, 1, 2, 3);
  dir.write("資料/説明.txt", "中身のテキスト");
  dir.write("0.utf", game_body("lsp 1,\"表示.png\",0,0\nlsp 2,\":c;画像\\立ち絵.png\",0,0\n"
                               "readfile $1,\"資料\\説明.txt\"\nfileexist %1,\"資料/説明.txt\"\n"
                               "fileexist %2,\"表示.PNG\"\nfileexist %3,\"ない.png\""));
  auto r = run_game(dir.path());
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->graphics.sprites[1].surface.width, 7);
  EXPECT_EQ(r.engine->graphics.sprites[1].surface.height, 5);
  EXPECT_EQ(r.engine->graphics.sprites[2].surface.width, 3);
  EXPECT_EQ(r.str(1), "中身のテキスト");
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 1);  // names still match without case
  EXPECT_EQ(r.num(3), 0);
}

TEST(Utf8Script, OptionsAndLabelsWithUtf8Text) {
  RunOptions o;
  o.input = "at 2000 click 60 45\n";
  auto r = run_utf("select \"はい\",*yes,`いいえ`,*no\n*yes\nmov %1,1\nend\n*no\nmov %1,2", {}, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_NE(r.num(1), 0);
}

TEST(BackquoteLiteral, DoubleByteCharacterWithABackquoteTrailByte) {
  // チ is 0x83 0x60 in Shift_JIS: its second byte must not close the literal.
  const std::string chi = "\x83\x60";
  auto r = run_script(game_body("mov $1,`a" + chi + "b`\nlen %1,$1"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(1), "a" + chi + "b");
  EXPECT_EQ(r.num(1), 4);
}

TEST(Utf8Script, CodePageNames) {
  struct Case {
    const char* name;
    std::optional<int> cp;
  };
  const Case cases[] = {{"utf-8", kUtf8CodePage}, {"UTF8", kUtf8CodePage}, {"65001", kUtf8CodePage},
                        {"932", 932},             {"936", 936},             {"1252", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse_codepage_name(c.name), c.cp) << c.name;
}

TEST(Utf8Script, CodepageOption) {
  for (const char* name : {"utf-8", "utf8", "65001"}) {
    ParsedOptions p = parse_options({"--codepage", name, "game"});
    EXPECT_EQ(p.error, "") << name;
    EXPECT_EQ(p.options.codepage, kUtf8CodePage) << name;
  }
  EXPECT_EQ(parse_options({"--codepage", "936", "game"}).options.codepage, 936);
  EXPECT_NE(parse_options({"--codepage", "latin1", "game"}).error, "");
}

TEST(Utf8Script, CharacterLengthAndConversions) {
  const CodePage u(kUtf8CodePage), j(932);
  struct Case {
    std::string text;
    size_t at, utf8_len;
  };
  const Case cases[] = {{"a", 0, 1},         {"\xC3\xA9", 0, 2},     {"あ", 0, 3},          {"\xF0\x9F\x98\x80", 0, 4},
                        {"\xE3\x81", 0, 1},  {"\x80", 0, 1},         {"\xED\xA0\x80", 0, 1}, {"\xF4\x90\x80\x80", 0, 1},
                        {"\xE0\x80\x80", 0, 1}, {"xあ", 1, 3},       {"", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(u.char_length(c.text, c.at), c.utf8_len) << c.text;
  // The double-byte rule is unchanged: a lead byte takes the next byte whatever it is.
  EXPECT_EQ(j.char_length("\x95\x5C", 0), 2u);
  EXPECT_EQ(j.char_length("\x95", 0), 1u);
  EXPECT_EQ(u.to_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(u.from_utf8_exact("\xFF"), std::nullopt);
  EXPECT_EQ(u.engine_text("\x82\x4F"), "０");
  EXPECT_EQ(j.engine_text("\x82\x4F"), "\x82\x4F");
  // Paths: '\' separates in UTF-8 (no trail byte can be one); a stray lead byte does not hide it.
  EXPECT_EQ(split_path("画像\\\xE3\\x.png", u), (std::vector<std::string>{"画像", "\xE3", "x.png"}));
  EXPECT_EQ(last_path_separator("画像\\立ち絵.png", u), std::string("画像").size());
}

}  // namespace
}  // namespace kv::test
