// The display-text processor: layout, wrapping, clickstr, ruby, page waits and the lookback feed.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "text/display_text.h"
#include "text/recording_run.h"
#include "text/text_window.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0";   // あ
const std::string I = "\x82\xa2";   // い
const std::string MARU = "\x81\x42";  // 。
const std::string BANG = "\x81\x49";  // ！
const std::string QUES = "\x81\x48";  // ？

// Concatenates n copies of s; an n of zero or less gives an empty string.
std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Column and line of the text cursor after the body ran (getcursorpos turned back into cells).
std::pair<int, int> cursor_after(const std::string& body) {
  // textspeed 0 is set first so the body prints without per-character delays before getcursorpos
  // reads the position.
  auto r = run_script(game_body("textspeed 0\n" + body + "\ngetcursorpos %1,%2"));
  EXPECT_TRUE(r.ok()) << describe(r);
  return {(r.num(1) - 21) / 26, (r.num(2) - 16) / 28};
}

TEST(DisplayText, ClickWaitThenLineContinuesAfterClick) {
  RunOptions o;
  // Two timed clicks answer the @ click wait and then the backslash page wait, so the run reaches
  // _end.
  o.input = "at 1000 click\nat 2000 click\n";
  auto r = run_script(game_body("textspeed 0\n" + rep(A, 3) + "@\n" + rep(A, 2) + "\\\n_end"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // Page 1 of the lookback holds both parts of the text, with the script's line break kept between
  // them.
  EXPECT_EQ(lookback_page(*r.engine, 1), rep(A, 3) + "\n" + rep(A, 2));
}

TEST(DisplayText, WrappingKinsokuAndIndent) {
  struct Case {
    const char* what;
    std::string body;
    int column, line;
  };
  const Case cases[] = {
      {"fits exactly then wraps", rep(A, 23) + "/", 0, 1},
      {"plain wrap", rep(A, 24) + "/", 1, 1},
      {"maru never starts a line", rep(A, 22) + I + MARU + "/", 2, 1},
      {"kinsoku off lets it", "kinsoku off\n" + rep(A, 22) + I + MARU + "/", 1, 1},
      {"indent after a wrap", "indent 2\n" + rep(A, 24) + "/", 3, 1},
      {"two half-width letters share a cell", A + "ab" + A + "/", 3, 0},
      {"a trailing odd letter is drawn and the line breaks", A + "a", 0, 1},
      {"line end breaks", A, 0, 1},
      {"empty line makes no break", "!s0", 0, 0},
      {"ruby base moves whole to the next line", "rubyon\n" + rep(A, 21) + "(" + A + I + "/" + rep(A, 2) + ")/", 2, 1},
      {"ruby base that fits stays", "rubyon\n" + rep(A, 5) + "(" + A + I + "/" + rep(A, 2) + ")/", 7, 0},
      {"wide ruby widens the base", "rubyon\n(" + A + "/" + rep(A, 6) + ")/", 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cursor_after(c.body), std::make_pair(c.column, c.line)) << c.what;
  }
}

TEST(DisplayText, IndentGoesToTheLookback) {
  // Twenty-four characters on a 23-cell line force one wrap, so the second line starts indented.
  auto r = run_script(game_body("textspeed 0\nindent 1\n" + rep(A, 24) + "/\ntextcommit"));
  ASSERT_TRUE(r.ok()) << describe(r);
  // The wrap reaches the lookback as a line break, and the indent as a character written before
  // the continued text.
  EXPECT_EQ(lookback_page(*r.engine, 1), rep(A, 23) + "\n\x81\x40" + A);
}

TEST(DisplayText, RubyGoesToTheLookbackAndIsDrawnAboveTheBase) {
  // The first two setwindow values put the text origin at 21,16, the corner the ink scan below
  // starts from.
  auto r = run_script(game_body("setwindow 21,16,23,10,26,26,0,16,0,1,0,#999999,0,0,639,479\nrubyon\n(" + A + I +
                                "/" + rep(A, 2) + ")/\ntextcommit"));
  ASSERT_TRUE(r.ok()) << describe(r);
  // The lookback keeps the ruby markup as written, not the drawn layout.
  EXPECT_EQ(lookback_page(*r.engine, 1), "(" + A + I + "/" + rep(A, 2) + ")");
  const TextState& t = r.engine->text;
  // Ruby glyphs are 13 px tall and sit right above the base, whose line starts 16 px lower.
  int ruby_ink = 0, base_ink = 0;
  // Scans the 16 rows from y 16 across 52 px, the two-cell base width, starting at x 21. Rows 16
  // to 18 count into base_ink and must stay empty. Rows 19 to 31, the 13 rows just above y 32,
  // count into ruby_ink and must hold the ruby.
  for (int y = 16; y < 16 + 16; ++y)
    for (int x = 21; x < 21 + 52; ++x) (y < 16 + 16 - 13 ? base_ink : ruby_ink) += t.alpha_layer[size_t(y * t.layer_w + x)] > 0;
  EXPECT_GT(ruby_ink, 20);
  EXPECT_EQ(base_ink, 0);
}

TEST(DisplayText, ClickstrRunsAndMargins) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> waits;
  };
  // Every case starts with the three punctuation characters set as clickstr characters.
  const std::string setup = "textspeed 0\nclickstr \"" + BANG + QUES + MARU + "\",2\n";
  const Case cases[] = {
      {"a run waits once after its last", A + BANG + QUES + A + "/", {"c"}},
      {"underscore suppresses", A + "_" + BANG + A + "/", {}},
      {"a following @ waits only once", A + BANG + "@" + A + "/", {"c"}},
      {"line 13 is a click wait", "locate 0,13\n" + A + MARU + "/", {"c"}},
      {"line 14 is a page wait", "locate 0,14\n" + A + MARU + "/", {"p"}},
      {"_@ skips the wait", A + "_@" + A + "/", {}},
  };
  for (const Case& c : cases) {
    RunOptions o;
    // Each wait is answered after 50 ms, so every case finishes. voices holds one entry per wait:
    // c for a click wait and p for a page wait.
    o.autoclick_ms = 50;
    auto run = run_recording(setup + c.body, o);
    ASSERT_TRUE(run.result.ok()) << c.what << ": " << describe(run.result);
    EXPECT_EQ(run.voices, c.waits) << c.what;
  }
}

TEST(DisplayText, SpeedZeroShowsTextOnlyAtTheWaits) {
  RunOptions o;
  o.autoclick_ms = 100;
  auto count_cells = [](const RecordingRun& run) {
    int cells = 0;
    // Glyph cells only: the wait cursor's frames (blank 1 x 3 cells here) are presented too.
    for (const Presented& p : run.presents) cells += p.w > 4 && p.h > 4 && p.w <= 27 && p.h <= 26;
    return cells;
  };
  std::string line = rep(A, 3) + "@" + rep(A, 2) + "\\\n";
  auto instant = run_recording("textspeed 0\n" + line, o);
  ASSERT_TRUE(instant.result.ok()) << describe(instant.result);
  // At speed 0 no glyph cell is presented on its own. The text reaches the screen only with the
  // waits, a click wait for @ and then a page wait for the backslash.
  EXPECT_EQ(count_cells(instant), 0);
  EXPECT_EQ(instant.voices, (std::vector<std::string>{"c", "p"}));
  auto timed = run_recording("textspeed 20\n" + line, o);
  // At speed 20 each of the five characters is presented as its own cell.
  EXPECT_EQ(count_cells(timed), 5);
}

TEST(DisplayText, InlineControlsAndSections) {
  auto r = run_script(game_body("textspeed 0\n" + A + "{$3," + I + "x,%4,-12}!s7#102030&0" + A + "/"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(3), I + "x");
  EXPECT_EQ(r.num(4), -12);
  EXPECT_EQ(r.engine->text.win.speed, 7);
  EXPECT_EQ(r.engine->text.win.text_r, 0);  // palette entry 0 is black
}

TEST(DisplayText, Errors) {
  struct Case {
    std::string body;
    std::string title, message;
  };
  // Each body must stop the run with exactly this title and message. locate 0,15 lies past the
  // last line, 14, and locate 30,0 lies past the 23 columns, and the two give different errors.
  const Case cases[] = {
      {A + "/" + A, "エラー", "表示文中の、/の次は改行文字でなければなりません。"},
      {"{%1}", "エラー", "表示文中の{}の指定が間違っています。"},
      {"textmode 0\n" + A, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。"},
      {"locate 0,15\n" + A, "エラー", "文字が枠をはみ出してしまいました。"},
      {"locate 30,0\n" + A, "エラー！", "文字がウィンドウからはみ出ました"},
      {"kinsoku maybe", "エラー", "kinsoku命令にはonかoffを指定してください。"},
      {"linkcolor 3", "エラー", "linkcolor命令の第一引数はリンク部分の#カラー指定です。"},
      {"setcolor 256,#000000", "エラー", "setcolorの番号は0-255です"},
      {"setwindow 0,0,-1,3,26,26,0,2,0,1,1,#999999,0,0,10,10", "エラー", "setwindowの縦横文字数指定が間違っています。"},
      {"spfont 3", "エラー", "spfontの引数は、文字列もしくはclearです。"},
      {"setwindow2 #12345g", "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
  };
  for (const Case& c : cases) {
    auto r = run_script(game_body("textspeed 0\n" + c.body));
    ASSERT_TRUE(r.error) << c.body;
    EXPECT_EQ(r.error->title, c.title) << c.body;
    EXPECT_EQ(r.error->message, c.message) << c.body;
  }
}

TEST(DisplayText, TextgosubDivertsWaitsAndTexecCompletesThem) {
  // Each page wait enters the routine, which completes it with texec; the page goes to the lookback.
  auto r = run_script(game_body("textspeed 0\ntextgosub *tg\n" + A + "\\" + I + "\\\n_end\n*tg\n"
                                "ispage %5\ntexec\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  // ispage read 1 inside the routine, so the routine was entered from a page wait.
  EXPECT_EQ(r.num(5), 1);
  EXPECT_EQ(lookback_page(*r.engine, 1), A);
  // A depth of 1 means the run ended inside *tg, with its return still on the call stack.
  EXPECT_EQ(r.engine->script.depth, 1);
  // The rest of the line stays in the script for the return.
  EXPECT_EQ(r.engine->script.stack[0], int32_t(r.engine->script.buffer.find(I + "\\")));
}

TEST(DisplayText, GettextAndCursorPositions) {
  auto r = run_script(game_body("textspeed 0\n" + A + "ab" + A + "/\ngettext $1\ngetcursorpos %1,%2\ngetnextline %3,%4\n"
                                "textclear\ntateyoko 1\n" + A + I + "/\ngetcursorpos %5,%6"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(1), A + "ab" + A);
  // A, then ab, then A take three cells: 21 + 3 * 26 = 99.
  EXPECT_EQ(r.num(1), 21 + 3 * 26);
  EXPECT_EQ(r.num(2), 16);
  // getnextline gives the start of the following line: x 21, y 16 + 28 = 44.
  EXPECT_EQ(r.num(3), 21);
  EXPECT_EQ(r.num(4), 16 + 28);
  // Vertical: lines run right to left, characters downwards.
  EXPECT_EQ(r.num(5), 21 + (23 - 0 - 1) * 26);
  EXPECT_EQ(r.num(6), 16 + 2 * 28);
}

}  // namespace
}  // namespace kv::test
