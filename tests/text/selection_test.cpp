// Selections: choosing by mouse and keys, the jump, call and store of each command, the left-out
// empty options, the option colours on the screen, the menu mode, the custom selection and errors.
#include <gtest/gtest.h>

#include "graphics/blend.h"
#include "support/harness.h"
#include "text/font.h"
#include "text/selection.h"

namespace kv::test {
namespace {

// Three options on lines 0, 1, 2 of the default window (origin 21, 16; pitch 26 x 28).
const std::string kSelect3 =
    "select \"\x82\xa0\x82\xa0\",*a,\"\x82\xa2\x82\xa2\",*b,\"\x82\xa4\x82\xa4\",*c\n"
    "mov %1,-1\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2\nend\n*c\nmov %1,3\nend\n";

int32_t chosen(const std::string& script, const std::string& input) {
  RunOptions o;
  o.input = input;
  o.exit_after_ms = 60000;
  auto r = run_script(game_body(script), o);
  EXPECT_TRUE(r.ok()) << describe(r);
  return r.num(1);
}

TEST(Selection, MouseAndKeysChooseAndTheScriptJumps) {
  struct Case {
    const char* what;
    const char* input;
    int32_t expect;
  };
  const Case cases[] = {
      {"click on the second option", "at 1000 click 40 54", 2},
      {"click on the third option", "at 1000 click 60 90", 3},
      {"click outside every option is ignored", "at 1000 click 40 200\nat 1100 click 30 20", 1},
      {"click left of the starting column", "at 1000 click 21 20\nat 1100 click 40 54", 2},
      {"down from no highlight takes the first", "at 1000 move 600 400\nat 1100 key down\nat 1300 key enter", 1},
      {"up from no highlight wraps to the last", "at 1000 move 600 400\nat 1100 key up\nat 1300 key enter", 3},
      {"down wraps from the last to the first",
       "at 1000 move 600 400\nat 1100 key up\nat 1300 key down\nat 1500 key enter", 1},
      {"space decides too", "at 1000 move 40 54\nat 1100 key space", 2},
      {"a click with nothing highlighted does nothing", "at 1000 move 600 400\nat 1100 click\nat 1200 click 40 90", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(chosen(kSelect3, c.input), c.expect) << c.what;
}

TEST(Selection, HeldDownArrowStepsEvery125Ms) {
  // Held from 1000 to 1300 ms: steps at about 1000, 1125 and 1250 - the third option.
  EXPECT_EQ(chosen(kSelect3, "at 1000 move 600 400\nat 1000 keydown down\nat 1300 keyup down\nat 1400 key enter"), 3);
}

TEST(Selection, EmptyOptionsAreLeftOutWithTheirLabels) {
  // $5 is empty: the remaining options are numbered without a gap.
  std::string script = "selnum %2,$5,\"\x82\xa0\",$5,\"\x82\xa2\"\nmov %1,%2\n";
  EXPECT_EQ(chosen(script, "at 1000 click 40 20"), 0);
  EXPECT_EQ(chosen(script, "at 1000 click 40 54"), 1);
  std::string select = "select $5,*a,\"\x82\xa2\",*b\nmov %1,-1\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2\n";
  EXPECT_EQ(chosen(select, "at 1000 click 40 20"), 2);
}

TEST(Selection, OptionListsContinueOnTheNextLineAfterAComma) {
  std::string script =
      "select \"\x82\xa0\",*a,\n"
      "       \"\x82\xa2\",*b,\r\n"
      "\n"
      "\t\"\x82\xa4\",*c\n"
      "mov %1,-1\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2\nend\n*c\nmov %1,3\n";
  EXPECT_EQ(chosen(script, "at 1000 click 40 90"), 3);
}

TEST(Selection, SelgosubCallsAndSelnumStores) {
  std::string gosub =
      "selgosub \"\x82\xa0\",*s1,\"\x82\xa2\",*s2\nadd %1,100\nend\n*s1\nmov %1,1\nreturn\n*s2\nmov %1,2\nreturn\n";
  EXPECT_EQ(chosen(gosub, "at 1000 click 40 54"), 102);
  EXPECT_EQ(chosen("selnum %1,\"\x82\xa0\",\"\x82\xa2\",\"\x82\xa4\"", "at 1000 click 40 90"), 2);
}

TEST(Selection, StartsAtTheTextCursorColumnAndEndsWithANewPage) {
  // From column 5 every option starts at column 5 (x 151); a click further left misses.
  RunOptions o;
  o.input = "at 1000 click 140 20\nat 1100 click 160 48\nat 1200 click 160 20";
  auto r = run_script(game_body("locate 5,0\nselnum %1,\"\x82\xa0\",\"\x82\xa2\"\ngetcursorpos %2,%3"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 21);  // new page: the cursor is back at the origin
  EXPECT_EQ(r.num(3), 16);
}

TEST(Selection, SkipModeIsSwitchedOff) {
  RunOptions o;
  o.input = "at 300 menu 40006\nat 1000 click 40 20";
  auto r = run_script(game_body("wait 600\nselnum %1,\"\x82\xa0\"\nisskip %2"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.num(2), 0);
}

// The expected screen pixel of an option glyph drawn over a window-filtered white background
// without shadow: T[bg][255 - a] + T[colour][a].
void expect_option_colour(Engine& e, const Surface& shot, int x, int y, uint8_t b1, uint8_t b2, int32_t colour,
                          const char* what) {
  const TextWindow& w = e.text.win;
  GlyphRequest req{e.text.page_face, b1, b2, w.glyph_w, w.glyph_h, w.bold, false};
  const uint8_t* cov = fonts(e).coverage(req);
  int covered = 0;
  for (int j = 0; j < w.glyph_h; ++j)
    for (int i = 0; i < w.glyph_w; ++i) {
      uint8_t a = cov[j * w.glyph_w + i];
      covered += a != 0;
      const uint8_t* p = shot.row(y + j) + size_t(x + i) * 3;
      uint8_t bg = 0x99;  // white under the #999999 window
      for (int ch = 0; ch < 3; ++ch) {
        uint8_t c = uint8_t(colour >> (8 * ch));
        int expect = std::min(255, mul255(bg, 255 - a) + mul255(c, a));
        ASSERT_EQ(p[ch], expect) << what << " at " << i << "," << j;
      }
    }
  EXPECT_GT(covered, 20) << what;
}

TEST(Selection, NormalAndMouseOverColoursOnTheScreen) {
  Surface shot;
  RunOptions o;
  o.before_run = [&](Engine& e) {
    e.platform.set_poll_probe([&](uint32_t now) {
      if (now >= 1100 && shot.empty()) shot = e.graphics.display;
    });
  };
  o.input = "at 1000 move 40 54\nat 1200 click 40 54";
  auto r = run_script(game_body("bg white,1\nsetwindow 21,16,23,16,26,26,0,2,0,1,0,#999999,0,0,639,479\n"
                                "selectcolor #ff0000,#0000ff\n"
                                "selnum %1,\"\x82\xa0\",\"\x82\xa2\""),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(r.num(1), 1);
  expect_option_colour(*r.engine, shot, 21, 16, 0x82, 0xa0, 0x0000ff, "normal option");
  expect_option_colour(*r.engine, shot, 21, 44, 0x82, 0xa2, 0xff0000, "mouse-over option");
}

TEST(Selection, MenuModeFiltersTheScreenAndCentresTheOptions) {
  // The right-click menu runs the menu mode; it is looked at while open with the pointer on option 1.
  Surface shot;
  RunOptions o;
  o.before_run = [&](Engine& e) {
    e.platform.set_poll_probe([&](uint32_t now) {
      if (now >= 1250 && shot.empty()) shot = e.graphics.display;
    });
  };
  // Longest option 6 bytes: left x = 320 - 26 * 6 / 4 = 281; h = 1: option 1 spans y 240..267. The
  // second right click cancels the menu, and the click then takes the selection's own option.
  o.input = "at 1000 rclick\nat 1100 move 290 250\nat 1300 rclick\nat 1400 click 40 20";
  auto r = run_script(game_body("rmenu \"\x82\xa0\x82\xa0\",skip,\"\x82\xa2\x82\xa2\x82\xa2\",windowerase,"
                                "\"\x82\xa4\",lookback\nbg white,1\nselnum %1,\"\x82\xa0\""),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 0);
  EXPECT_FALSE(r.engine->app.input.skip_mode);
  ASSERT_FALSE(shot.empty());
  // Away from the options the whole screen (the text window's area too) is white filtered by #999999.
  for (auto [x, y] : {std::pair{5, 5}, {30, 20}, {600, 470}, {100, 240}}) {
    const uint8_t* p = shot.row(y) + size_t(x) * 3;
    EXPECT_EQ(p[0], 0x99);
    EXPECT_EQ(p[1], 0x99);
    EXPECT_EQ(p[2], 0x99);
  }
  // The option under the pointer is drawn in the mouse-over menu colour (#ffffff): the brightest pixel
  // of its cells has that colour, and nothing is drawn left of the left x.
  int brightest = 0;
  for (int y = 240; y < 240 + 26; ++y)
    for (int x = 281; x < 281 + 26 * 3; ++x) brightest = std::max<int>(brightest, shot.row(y)[x * 3]);
  EXPECT_EQ(brightest, 0xff);
  for (int y = 240; y < 240 + 26; ++y) EXPECT_EQ(shot.row(y)[280 * 3], 0x99);
}

TEST(Selection, CustomSelectionStoresAndJumps) {
  RunOptions o;
  auto r = run_script(game_body("csel \"\x82\xa0\",*a,$5,*x,\"\x82\xa2\",*b\nmov %1,-1\nend\n"
                                "*customsel\ngetcselnum %2\ngetcselstr $3,1\ngetcselstr $4,7\ncselgoto 1\nend\n"
                                "*a\nmov %1,1\nend\n*b\nmov %1,2\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 2);
  EXPECT_EQ(r.num(2), 2);
  EXPECT_EQ(r.str(3), "\x82\xa2");
  EXPECT_EQ(r.str(4), "");
}

TEST(Selection, NextcselLooksPastBlanksAndComments) {
  auto r = run_script(game_body("gosub *s\n  \n; a comment\n  csel \"\x82\xa0\",*a\nend\n*s\nnextcsel %1\n"
                                "gosub *t\nmov %3,1\nend\n*t\nnextcsel %2\nreturn *u\n*u\nend\n"
                                "*customsel\nend\n*a\nend\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 0);
}

TEST(Selection, ErrorsCarryTheirTexts) {
  std::string many = "select ";
  for (int i = 0; i < 51; ++i) many += std::string(i ? "," : "") + "\"\x82\xa0\",*a";
  struct Case {
    std::string body;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {"selectcolor ffffff,#000000", "エラー", "selectcolorのパラメータが違います。"},
      {"selectcolor #ffffff,000000", "エラー", "selectcolorのパラメータが違います。"},
      {"menuselectcolor #ffffff,#000000,\"x\"", "エラー", "menuselectcolorのパラメータが違います。"},
      {"selnum $1,\"a\"", "構文エラー", "selnumの第一引数は数値変数です。"},
      {"getcselnum $1", "構文エラー", "getcselnumの第一引数は数字変数です。"},
      {"getcselstr %1,0", "構文エラー", "getcselstrの第一引数は文字変数です。"},
      {"nextcsel $1", "エラー", "nextcsel命令の第一パラメータは数字変数です。"},
      {"select \"\x82\xa0\",*nowhere", "", ""},
      {many, "エラー", "選択肢が多すぎます。選択肢は50個までです。"},
      {"cselgoto 0", "エラー", "cselgotoの選択肢番号が範囲外です。"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.input = "at 1000 click 40 20";
    auto r = run_script(game_body(c.body + "\n*a"), o);
    ASSERT_TRUE(r.error) << c.body;
    if (*c.title) {
      EXPECT_EQ(r.error->title, c.title) << c.body;
      EXPECT_EQ(r.error->message, c.text) << c.body;
    }
  }
}

TEST(Selection, SelgosubStackOverflow) {
  // A full call stack: the chosen option cannot be called.
  RunOptions o;
  o.input = "at 1000 click 40 20";
  auto r = run_script(game_body("*r\ninc %1\nif %1<=1000 gosub *r\nselgosub \"\x82\xa0\",*l\n*l"), o);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, "スタックエラー");
  EXPECT_EQ(r.error->message, "gosub文のせいでスタックが溢れました。");
  EXPECT_NE(r.error->excerpt.find(">selgosub"), std::string::npos) << r.error->excerpt;
}

}  // namespace
}  // namespace kv::test
