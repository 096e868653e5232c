// Single-byte text lines: a display line that begins with a backquote shows its bytes in half cells,
// wraps between words, keeps the inline controls, and leaves lines without a backquote as they were.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "text/recording_run.h"
#include "text/text_window.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0";  // あ, a whole cell

// Column and line of the text cursor after the body ran (default window: origin 21, 16; pitch 26 x 28;
// 23 cells = 46 half cells a line). A line that ends in `/` leaves the cursor in the middle of a
// cell after an odd number of half cells: the column is the whole cells.
std::pair<int, int> cursor_after(const std::string& body) {
  auto r = run_script(game_body("textspeed 0\n" + body + "\ngetcursorpos %1,%2"));
  EXPECT_TRUE(r.ok()) << body << "\n" << describe(r);
  return {(r.num(1) - 21) / 26, (r.num(2) - 16) / 28};
}

TEST(SingleByteText, HalfCellsAndWrappingBetweenWords) {
  struct Case {
    const char* what;
    std::string body;
    int column, line;
  };
  const std::string x40(40, 'x');
  const Case cases[] = {
      {"two letters fill one cell", "`ab/", 1, 0},
      {"an odd letter leaves the cursor in the middle of a cell", "`abc/", 1, 0},
      {"a blank takes half a cell", "`a b/", 1, 0},  // three half cells
      {"a full line wraps at once", "`" + std::string(46, 'x') + "/", 0, 1},
      {"a word that does not fit goes whole to the next line", "`" + x40 + " helloo world/", 6, 1},
      {"a word that fits exactly stays", "`" + x40 + " hello world/", 2, 1},
      {"a word longer than a line is broken at the line end", "`" + std::string(50, 'x') + "/", 2, 1},
      {"a double-byte character takes a whole cell", "`a" + A + "b/", 2, 0},
      {"a double-byte character does not fit in the last half cell",
       "`" + std::string(45, 'x') + A + "/", 1, 1},
      {"the line end breaks the line", "`ab", 0, 1},
      {"controls take no room", "`a!w10b#102030c!sd/", 1, 0},
      {"punctuation that is no control is shown", "`Hi! 50% & a/b (c)? $/", 10, 0},
      {"a line without a backquote is unchanged", A + "ab" + A + "/", 3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cursor_after(c.body), std::make_pair(c.column, c.line)) << c.what;
}

TEST(SingleByteText, LettersAreDrawnInHalfCells) {
  auto ink = [](const RunResult& r, int x0, int x1) {
    const TextState& t = r.engine->text;
    int n = 0;
    for (int y = 16; y < 16 + 26; ++y)
      for (int x = x0; x < x1; ++x) n += t.alpha_layer[size_t(y * t.layer_w + x)] > 0;
    return n;
  };
  auto r = run_script(game_body("textspeed 0\n`Hm/"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_GT(ink(r, 21, 34), 20);  // H in the first half cell
  EXPECT_GT(ink(r, 34, 47), 20);  // m in the second
  EXPECT_EQ(ink(r, 49, 120), 0);
  // The backquote itself is not drawn: one letter leaves the second half empty.
  auto one = run_script(game_body("textspeed 0\n`H/"));
  ASSERT_TRUE(one.ok()) << describe(one);
  EXPECT_GT(ink(one, 21, 34), 20);
  EXPECT_EQ(ink(one, 36, 120), 0);
}

TEST(SingleByteText, LookbackWaitsAndExpansions) {
  RunOptions o;
  o.autoclick_ms = 50;
  auto run = run_recording("textspeed 0\nmov $1,`Bob`\nmov %2,7\n`Hi $1, you have %2 coins.@ Bye!\\\n", o);
  ASSERT_TRUE(run.result.ok()) << describe(run.result);
  EXPECT_EQ(run.voices, (std::vector<std::string>{"c", "p"}));
  // The number expands as in other lines (full-width digits).
  EXPECT_EQ(lookback_page(*run.result.engine, 1), "Hi Bob, you have \x82\x56 coins. Bye!");
  auto colour = run_script(game_body("textspeed 0\n`a#102030b!s5/"));
  ASSERT_TRUE(colour.ok()) << describe(colour);
  EXPECT_EQ(colour.engine->text.win.text_g, 0x20);
  EXPECT_EQ(colour.engine->text.win.speed, 5);
}

TEST(SingleByteText, TextgosubResumesTheLineInHalfCells) {
  // The wait enters the routine; the rest of the line, read again from the script after the return,
  // is still single-byte text (were it not, "cd" would take one cell and the blank none).
  auto r = run_script(game_body("textspeed 0\ntextgosub *tg\n`ab@ cd/\ngetcursorpos %1,%2\nend\n*tg\nreturn\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 21 + 2 * 26 + 13);  // "ab" one cell, " cd" one and a half
}

TEST(SingleByteText, BackquoteOptionText) {
  RunOptions o;
  o.input = "at 1000 click 40 54";
  o.exit_after_ms = 60000;
  auto r = run_script(game_body("select `Yes`,*a,`No, thanks`,*b\nmov %1,-1\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 2);
}

}  // namespace
}  // namespace kv::test
