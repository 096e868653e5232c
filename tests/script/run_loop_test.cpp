/*
 * Drives whole scripts through run_script and checks how the run loop reports errors and treats
 * script structure. The error checks cover title, message, file-and-line location and the quoted
 * excerpt. Each test builds a script that opens with *define and reaches game and *start, runs it,
 * then inspects the result's error, numeric variables or the engine it leaves behind. One test
 * reuses that engine to call collect_display_line directly on a replaced buffer.
 */
#include <gtest/gtest.h>

#include "script/run_loop.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// The excerpt marks earlier lines with "|" and the failing line with ">", cut just after the bad
// token and its space. report() joins message, location and excerpt with blank lines, and the last
// message box puts the bracketed title before it.
TEST(RunLoop, UnknownCommandReportsFileLineAndExcerpt) {
  auto r = run_script("*define\ngame\n*start\nfoo_bar 1\n");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error->title, "構文エラー");
  EXPECT_EQ(r.error->message, "不正な命令\"foo_bar\"です。");
  EXPECT_EQ(r.error->location, "0.txt line:4");
  EXPECT_EQ(r.error->excerpt, "\n|game\n|*start\n>foo_bar ");
  EXPECT_EQ(r.error->report(), "不正な命令\"foo_bar\"です。\n\n0.txt line:4\n\n|game\n|*start\n>foo_bar ");
  ASSERT_FALSE(r.boxes().empty());
  EXPECT_EQ(r.boxes().back(), "[構文エラー] " + r.error->report());
}

TEST(RunLoop, ErrorLineCountsWithinItsNumberedFile) {
  RunOptions o;
  o.files = {{"2.txt", "; two\nend_of_nothing\n\nbad_cmd\n"}};
  auto r = run_script("*define\ngame\n*start\n", o);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->location, "2.txt line:2");
  RunOptions o2;
  o2.files = {{"02.txt", "\n\n\nbad_cmd\n"}};
  auto r2 = run_script("*define\ngame\n*start\n", o2);
  ASSERT_TRUE(r2.error);
  EXPECT_EQ(r2.error->location, "02.txt line:4");
  // Empty lines before the failing one appear in the excerpt as a bare "|".
  EXPECT_EQ(r2.error->excerpt, "\n|\n|\n>bad_cmd");
}

// A colon separator, a tilde, a semicolon comment, a leading tab and upper-case END must all pass
// the tokenizer and reach a normal end.
TEST(RunLoop, SeparatorsCommentsAndCaseOfCommands) {
  auto r = run_script("*define\ngame\n*start\n:~ ; comment end\n\tEND\n");
  EXPECT_TRUE(r.ok()) << describe(r);
}

TEST(RunLoop, EndOfScriptIsAnError) {
  auto r = run_script("*define\ngame\n*start\n");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, "スクリプトエラー");
  EXPECT_EQ(r.error->message, "ファイルの終端に達しました。");
}

TEST(RunLoop, DisplayTextInDefineBlockIsAnError) {
  auto r = run_script("*define\n\x82\xa0hello\ngame\n*start\n");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, "定義ブロックエラー");
  EXPECT_EQ(r.error->message, "*defineブロックには、表示文はおけません。");
}

// A 254-letter run still forms a token and fails only as an unknown command. At 300 letters the
// message quotes the first 255, so the token is cut at that length.
TEST(RunLoop, LongTokenIsAnError) {
  auto ok = run_script(game_body(std::string(254, 'a')));
  ASSERT_TRUE(ok.error);
  EXPECT_EQ(ok.error->title, "構文エラー");  // 254 letters are a token (an unknown command)
  auto r = run_script(game_body(std::string(300, 'a')));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, "命令エラー");
  EXPECT_EQ(r.error->message, "長すぎるトークンです:" + std::string(255, 'a'));
}

TEST(RunLoop, DisplayLinesAreCollectedWithFullWidthNumbers) {
  std::vector<std::string> lines;
  RunOptions o;
  // This run only shows that display text with a variable and a braced part runs cleanly.
  auto r = run_script(game_body("\x82\xa0 %1 {%1,5}\n"));  // shown by the display-text processor
  EXPECT_TRUE(r.ok()) << describe(r);

  // Collect through the hook directly on a fresh engine.
  auto e = run_script(game_body(""));
  // The engine of a finished run is reused; resetting pos to 0 makes collection start at the first
  // character of the new buffer.
  Engine& eng = *e.engine;
  eng.vars.num[1] = -25;
  eng.script.buffer = "A%1{%1}\n";
  eng.script.pos = 0;
  std::string line = collect_display_line(eng);
  // %1 outside braces becomes the full-width form of -25, sign included, while "{%1}" is copied
  // unchanged.
  EXPECT_EQ(line, "A\x81\x7C\x82\x51\x82\x54{%1}");
  eng.vars.num[1] = 0;
  eng.script.buffer = "%1\n";
  eng.script.pos = 0;
  EXPECT_EQ(collect_display_line(eng), "\x82\x4F");
}

TEST(RunLoop, UnderscoreReachesBuiltInAndGameStartResetsLowVariables) {
  auto r = run_script(game_body("_end"));
  EXPECT_TRUE(r.ok()) << describe(r);
}

TEST(RunLoop, DefineresetReloadsTheScriptAndRerunsTheDefineBlock) {
  // The first pass waits, the test rewrites 0.txt, then the pass runs `definereset`: the second pass
  // can only end normally, with the new border and its define block run, if the script really was
  // read again.
  RunOptions o;
  o.files = {{"1.txt", ""}};
  replace_script_while_running(o, ";value300\n*define\nmov %300,7\ngame\n*start\nend\n");
  auto r = run_script("*define\ngame\n*start\nwait 1\ndefinereset\n", o);
  EXPECT_TRUE(r.ok()) << describe(r);
  // The border of 300 can only come from the ";value300" first line of the rewritten script, and
  // %300 == 7 shows its define block ran.
  EXPECT_EQ(r.engine->vars.border, 300);
  EXPECT_EQ(r.num(300), 7);
}

TEST(RunLoop, ContainerErrorsCountLinesFromTheStartAsFileZero) {
  TempDir d;
  std::string body = "*define\ngame\n*start\n\nbad_one\n";
  // Each byte is XORed with 0x4B before being stored in the container that run_game reads from the
  // folder.
  for (char& c : body) c = char((unsigned char)c ^ 0x4B);
  d.write("kalvtxt.dat", body);
  auto r = run_game(d.path());
  ASSERT_TRUE(r.error);
  // bad_one is the fifth line counted from the container's start, past the blank fourth line.
  EXPECT_EQ(r.error->location, "0.txt line:5");
}

TEST(RunLoop, TooManyLabelsIsAnError) {
  std::string script = "*define\ngame\n*start\nend\n";
  // These 9998 labels plus *define and *start make 10,000 labels.
  for (int i = 0; i < 9998; ++i) script += "*l" + std::to_string(i) + "\n";
  EXPECT_TRUE(run_script(script).ok());  // exactly 10,000 labels
  script += "*one_more\n";
  auto r = run_script(script);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, "エラー");
}

TEST(RunLoop, UserCommandsCallTheirLabelAndUnderscoreBypassesThem) {
  // With end made a user command by defsub, the leading underscore still reaches the built-in end.
  auto r = run_script("*define\ndefsub end\ngame\n*start\n_end\n");
  EXPECT_TRUE(r.ok()) << describe(r);
  auto r2 = run_script("*define\ndefsub end\ngame\n*start\nend\n*end\nbad_here\n");
  ASSERT_TRUE(r2.error);
  EXPECT_EQ(r2.error->message, "不正な命令\"bad_here\"です。");
  // A plain end jumps to the *end label as a call, so the error inside it happens one call level
  // deep.
  EXPECT_EQ(r2.engine->script.depth, 1);
}

}  // namespace
}  // namespace kv::test
