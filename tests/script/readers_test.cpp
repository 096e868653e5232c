/*
 * Checks the readers that turn script text into values: number and string terms, aliases, arrays,
 * indirection, conditional strings, label arguments, argument lists that continue over line ends,
 * error messages, and trace lines in the debug window. Table rows run through the harness; other
 * cases set the engine's buffer and position directly and call read_number_term, read_number or
 * read_string to see both the value and where reading stopped.
 */
#include <gtest/gtest.h>

#include "debug/debug_window.h"
#include "script/readers.h"
#include "script_test_util.h"

namespace kv::test {
namespace {

// %%0 reads %0 = 7 and then %7 = 42; the blanks in "%  3 " are skipped; ?2[3] is a valid index
// after dim ?2[3], so the bound is inclusive.
TEST(Readers, NumberTerms) {
  const NumCase cases[] = {
      {"mov %0,7:mov %7,42:mov %1,%%0", 1, 42},
      {"mov %1,-12", 1, -12},
      {"mov %1,999999999999999999", 1, 2147483647},  // 18 digits saturate
      {"mov %1,max", 1, 100},
      {"mov %1,  %  3 ", 1, 0},
      {"dim ?2[3]:mov ?2[1],5:mov %1,?2[1]", 1, 5},
      {"dim ?2[3]:mov ?2[3],9:mov %0,3:mov %1,?2[%0]", 1, 9},
      {"mov %10,5:mov $0,\"x\":mov $5,\"y\":mov $1,$%10", 1, 0},
  };
  for (const auto& c : cases) expect_num(c, "numalias max,100\n");
}

// A minus followed by a blank moves past both and returns 0 with no digits read; a plus is not
// taken at all, so the position stays at 0.
TEST(Readers, MinusWithBlankReadsNoDigits) {
  auto r = run_script(game_body("end"));
  Engine& e = *r.engine;
  e.script.buffer = "- 12";
  e.script.pos = 0;
  EXPECT_EQ(read_number_term(e), 0);
  EXPECT_EQ(e.script.pos, 2);
  e.script.buffer = "+5";
  e.script.pos = 0;
  EXPECT_EQ(read_number_term(e), 0);
  EXPECT_EQ(e.script.pos, 0);
}

// The file condition picks "no" because nothing was logged, the label condition picks "yes"
// because *ending was passed, and 2046 bytes is the longest literal accepted.
TEST(Readers, StringTermsAndConditionalStrings) {
  const StrCase cases[] = {
      {"mov $1,\"mid\":mov $0,\"abc\" + $1 + \"def\"", 0, "abcmiddef"},
      {"mov $0,greeting", 0, "hello"},
      {"mov $0,(\"bgm1.wav\")\"yes\"\"no\"", 0, "no"},
      {"goto *ending\n*ending\nmov $0,[*ending]\"yes\" \"no\"", 0, "yes"},
      {"mov $0,[*never]\"yes\" \"no\"", 0, "no"},
      {"mov $0,\"" + std::string(2046, 'x') + "\"", 0, std::string(2046, 'x')},
  };
  for (const auto& c : cases) expect_str(c, "stralias greeting,\"hello\"\n");
}

TEST(Readers, BackquoteClosesALiteralAsADoubleQuoteDoes) {
  const StrCase cases[] = {
      {"mov $0,`Yes, \"quoted\"`", 0, "Yes, \"quoted\""},
      {"mov $0,`a` + \"b\" + `c`", 0, "abc"},
      {"mov $0,\"it`s\"", 0, "it`s"},
      {"if `x` == `x` mov $0,`same`", 0, "same"},
      {"goto `*there`\nmov $0,`no`\nend\n*there\nmov $0,`yes`", 0, "yes"},
  };
  for (const auto& c : cases) expect_str(c);
}

// A literal whose closing quote is missing ends at the line end; the next line runs as usual.
TEST(Readers, StringWithoutClosingQuoteEndsAtTheLineEnd) {
  const StrCase cases[] = {
      {"mov $0,`open\nmov $1,`shut`", 0, "open"},
      {"mov $0,\"abc\nend", 0, "abc"},
      {"mov $0,\"crlf\r\nmov %0,1", 0, "crlf"},
      {"mov $0,\"a\" + \"b\nmov %0,1", 0, "ab"},
  };
  for (const auto& c : cases) expect_str(c);
  // The unclosed second string of versionstr, inside the define block, does not swallow game or
  // the lines after it.
  auto r = run_script("*define\nversionstr \"Title ver1.000\",\"created by Someone\ngame\n*start\nmov %1,5\nend\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->script.version_line1, "Title ver1.000");
  EXPECT_EQ(r.engine->script.version_line2, "created by Someone");
  EXPECT_EQ(r.num(1), 5);
}

// The logged path and the queried one differ in case and in slash direction, yet they match.
TEST(Readers, FileConditionalStringFollowsTheFileLog) {
  auto r = run_script(game_body("end"));
  Engine& e = *r.engine;
  e.script.file_log.add("bgm/bgm1.wav");
  e.script.buffer = "(\"BGM\\bgm1.wav\")\"yes\" \"no\"";
  e.script.pos = 0;
  EXPECT_EQ(read_string(e), "yes");
}

// labelexist takes a label or a string holding one and compares names ignoring case; goto also
// accepts a string literal naming the label.
TEST(Readers, Labels) {
  auto r = run_script(game_body("mov $0,\"*Start\":labelexist %0,$0:labelexist %1,*nowhere:labelexist %2,\"*START\""));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 1);
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.num(2), 1);
  auto g = run_script(game_body("goto \"*Here\"\nend\n*here\nmov %0,3"));
  ASSERT_TRUE(g.ok()) << describe(g);
  EXPECT_EQ(g.num(0), 3);
}

// Variable numbers must lie in 0 to 65535, 19 digits are too long while 18 saturate, and 300
// nested % indirections exceed the nesting limit.
TEST(Readers, Errors) {
  const ErrorCase cases[] = {
      {"mov %1,undefined_name", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"mov %1,1234567890123456789", "構文エラー", "数字が長すぎます。:1234567890123456789"},
      {"mov $0,\"" + std::string(2047, 'x') + "\"", "構文エラー", "文字列が長すぎます。:" + std::string(2047, 'x')},
      {"mov $0,nothing", "構文エラー", "文字列が来るべきところに文字列がありません。"},
      {"mov $0,(\"a\" \"yes\" \"no\"", "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。"},
      {"mov $0,[*a \"yes\" \"no\"", "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。"},
      {"goto \"start\"", "実行時エラー",
       "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"},
      {"goto start", "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。"},
      {"mov %0 1", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"mov %65536,1", "構文エラー", "変数番号65536は範囲外です。(0～65535)"},
      {"mov %-1,1", "構文エラー", "変数番号-1は範囲外です。(0～65535)"},
      {"mov $0,$70000", "構文エラー", "変数番号70000は範囲外です。(0～65535)"},
      {"mov %0," + std::string(300, '%') + "0", "構文エラー", "式の入れ子が深すぎます。"},
  };
  for (const auto& c : cases) expect_error(c);
}

// Argument lists may continue in the next lines after a comma; without a comma a line end still
// ends the command.
TEST(Readers, ArgumentsContinueAfterACommaAtTheLineEnd) {
  const NumCase cases[] = {
      {"mov %1,\n5", 1, 5},
      {"mov %1,  \r\n\n\t  7", 1, 7},
      {"mov %1,3\nmov %2,4\nadd %1,%2", 1, 7},
      {"intlimit 1,0,\n  10\nmov %1,50", 1, 10},
  };
  for (const auto& c : cases) expect_num(c);
  const StrCase strings[] = {
      {"mid $0,\"abcdef\",\n 1,\n 3", 0, "bcd"},
  };
  for (const auto& c : strings) expect_str(c);
  // The position after the list is right where the next command begins.
  auto r = run_script(game_body("mov %1,\n\n2:mov %2,%1"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(2), 2);
  const ErrorCase errors[] = {{"mov %0\n1", "構文エラー", "コンマが必要なところにコンマが有りません。"}};
  for (const auto& c : errors) expect_error(c);
}

TEST(Readers, TraceLinesGoToTheDebugWindow) {
  auto r = run_script(game_body("end"));
  Engine& e = *r.engine;
  open_debug_window(e);
  e.vars.num[5] = 3;
  e.vars.str[2] = "ab";
  e.vars.num_aliases.emplace_back("max", 100);
  e.vars.num_alias_index.emplace("max", 0);
  // ?1[2] reads the 7 stored at index 2 of this array's data, so the sum is 3 + 100 + 7 = 110.
  e.vars.arrays.push_back({1, 1, {4}, {0, 0, 7, 0, 0}});
  e.script.buffer = "%5+max+?1[2] $2";
  e.script.pos = 0;
  EXPECT_EQ(read_number(e), 110);
  EXPECT_EQ(read_string(e), "ab");
  std::vector<std::string> lines;
  const std::string& t = e.debug.window.trace;
  // Each collected line is the text after a CRLF up to the next one, so text before the first CRLF
  // is left out and the last piece runs to the end.
  for (size_t at = 0; (at = t.find("\r\n", at)) != std::string::npos;) {
    at += 2;
    lines.push_back(t.substr(at, t.find("\r\n", at) - at));
  }
  std::vector<std::string> want = {"数字変数%5へアクセス：値3", "エイリアスmaxへアクセス：値100",
                                   "配列変数?1へアクセス：値7", "文字列変数$2へアクセス：値\"ab\""};
  EXPECT_EQ(lines, want);
}

}  // namespace
}  // namespace kv::test
