/*
 * Checks script loading: the first-line header that sets screen size and the variable border,
 * numbered text files joined in number order, scrambled containers, carriage-return removal and
 * label lookup. Most cases run a whole script through the harness; the short-buffer case calls
 * apply_script_headers on a bare headless engine, so the header reader meets buffers that end in
 * the middle of a header.
 */
#include <gtest/gtest.h>

#include "script/loader.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// XORs every byte with key; applying it twice restores the text, so it turns a plain script into
// the container the loader must unscramble.
std::string scramble(const std::string& s, unsigned char key) {
  std::string out = s;
  for (char& c : out) c = char((unsigned char)c ^ key);
  return out;
}

// A mode without a value leaves border 200, an unreadable value gives 0, and ;mode640,value300
// still ends with 200; the display surface must take the header's width.
TEST(ScriptLoader, HeadersSetScreenSizeAndBorder) {
  struct Case {
    const char* first_line;
    int w, h, border;
  } cases[] = {
      {";mode800,value1000", 800, 600, 1000}, {";value300", 640, 480, 300},
      {";mode400,value50", 400, 300, 50},     {";mode640,value300", 640, 480, 200},
      {";mode320", 320, 240, 200},            {";valuexyz", 640, 480, 0},
  };
  for (const auto& c : cases) {
    auto r = run_script(std::string(c.first_line) + "\n" + game_body(""));
    ASSERT_TRUE(r.ok()) << c.first_line << ": " << describe(r);
    EXPECT_EQ(r.engine->app.screen_w, c.w) << c.first_line;
    EXPECT_EQ(r.engine->app.screen_h, c.h) << c.first_line;
    EXPECT_EQ(r.engine->vars.border, c.border) << c.first_line;
    EXPECT_EQ(r.engine->graphics.display.width, c.w) << c.first_line;
  }
}

// A buffer shorter than a header is read only as far as it goes: no exception, no read past its end.
TEST(ScriptLoader, HeadersOfShortBuffersStayInside) {
  struct Case {
    int screen_w;  // the mode left by an earlier load
    const char* buffer;
    int border;
  } cases[] = {
      {800, "BC", 200},        {800, ";mode80", 200},          {800, ";mode800,val", 200},
      {400, ";mode400,value", 0}, {640, ";value", 0},           {640, ";value-7", 0},
      {800, ";mode800,value99999999999999", kFileVarCount}, {640, ";value 1234", 1234},
  };
  // Huge values clamp to kFileVarCount, a blank after value is skipped, and a negative or missing
  // number gives 0.
  for (const auto& c : cases) {
    Options o;
    o.headless = true;
    Engine e(platform::make_headless_platform(), o);
    e.app.screen_w = c.screen_w;
    e.script.buffer = c.buffer;
    EXPECT_NO_THROW(apply_script_headers(e)) << c.buffer;
    EXPECT_EQ(e.vars.border, c.border) << c.buffer;
  }
}

// For number 3 both 3.txt and 03.txt exist and only 3.txt is read; 01.txt still counts as file 1,
// so the order is 0, 1, 3, 10.
TEST(ScriptLoader, NumberedFilesJoinInOrderWithLineFeeds) {
  RunOptions o;
  o.files = {{"01.txt", "*start\n"}, {"10.txt", "end"}, {"3.txt", "; three\n"},
             {"03.txt", "this is never read\n"}};
  auto r = run_script("*define\ngame", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const std::string& b = r.engine->script.buffer;
  EXPECT_EQ(b.find("never read"), std::string::npos);
  EXPECT_LT(b.find("*start"), b.find("; three"));
  EXPECT_LT(b.find("; three"), b.find("end"));
  // 100 files, each followed by one line feed.
  EXPECT_EQ(r.engine->script.file_end[0], int32_t(std::string("*define\ngame").size()));
  EXPECT_EQ(b.back(), '\n');
  EXPECT_TRUE(r.engine->script.plain_text);
}

// A .zat container is taken before a .dat one, and numbered text files before both; plain_text
// tells whether the script came from text files.
TEST(ScriptLoader, ContainersAreUnscrambledAndTextFilesWin) {
  std::string body = game_body("") ;
  {
    TempDir d;
    d.write("kalvtxt.dat", scramble(body, kDatKey));
    auto r = run_game(d.path());
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_FALSE(r.engine->script.plain_text);
  }
  {
    TempDir d;
    d.write("kalvtxt.zat", scramble(body, kZatKey));
    d.write("kalvtxt.dat", "garbage that would fail");
    auto r = run_game(d.path());
    EXPECT_TRUE(r.ok()) << describe(r);
  }
  {
    TempDir d;
    d.write("0.txt", body);
    d.write("kalvtxt.dat", "garbage that would fail");
    auto r = run_game(d.path());
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_TRUE(r.engine->script.plain_text);
  }
}

TEST(ScriptLoader, CarriageReturnsOfTextFilesAreDropped) {
  auto r = run_script("*define\r\ngame\r\n*start\r\nend\r\n");
  EXPECT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->script.buffer.find('\r'), std::string::npos);
}

TEST(Labels, CaseFoldedDuplicateIsAnError) {
  auto r = run_script("*define\ngame\n*Start\nend\n*START\n");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, "エラー");
  EXPECT_EQ(r.error->message, "ラベル*startの多重定義です。");
}

TEST(Labels, LabelLineCommandsRunAndMissingLabelIsReported) {
  auto r = run_script("*define\ngame\n*start end\n");
  EXPECT_TRUE(r.ok()) << describe(r);
  auto missing = run_script("*define\ngame\n");
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->title, "ラベルエラー");
  EXPECT_EQ(missing.error->message, "ラベル*startは存在しません");
  auto none = run_script("");
  ASSERT_TRUE(none.error);
  EXPECT_EQ(none.error->message, "ラベル*defineは存在しません");
}

// Blanks before a label are allowed, but a star after other text, here in a comment, makes no
// label, so only *define and *start count; lookup ignores case.
TEST(Labels, OnlyFirstTextOfALineIsALabel) {
  auto r = run_script("*define\ngame\n  *start ; *notalabel\nend\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->script.labels.size(), 2u);
  EXPECT_EQ(find_label(*r.engine, "notalabel"), -1);
  EXPECT_GE(find_label(*r.engine, "START"), 0);
}

}  // namespace
}  // namespace kv::test
