// Name tags and the text-line hook: the hook runs once per tag or line, `gettag` hands it the tag's
// fields, and a hook that leaves the tag alone makes it part of the shown text.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0";                                  // あ
const std::string OPEN = "\x81\x79", CLOSE = "\x81\x7a";             // 【 】

struct HookCase {
  std::string settings;  // commands before the line
  std::string line;
  std::string hook;       // the hook routine's body before `return`
  int calls;              // how often the hook ran
  std::string shown;      // the page text after the line
  std::string tag;        // $1 after the hook
};

TEST(NameTag, HookRunsOnceWhetherOrNotItTakesTheTag) {
  const HookCase cases[] = {
      // The hook takes the tag: the text behind it is shown.
      {"", "[Taro]" + A, "gettag $1\n", 1, A, "Taro"},
      {"zenkakko\n", OPEN + "Taro" + CLOSE + A, "gettag $1\n", 1, A, "Taro"},
      // The hook leaves the tag: it is shown as text instead of calling the hook forever.
      {"", "[Taro]" + A, "", 1, "[Taro]" + A, ""},
      {"zenkakko\n", OPEN + "Taro" + CLOSE + A, "", 1, "[[Taro]]" + A, ""},
      // A plain line calls the hook once as well.
      {"", A + A, "", 1, A + A, ""},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.exit_after_ms = 5000;
    auto r = run_script(game_body("textspeed 0\npretextgosub *hook\n" + c.settings + c.line +
                                  "\ngettext $8\nend\n*hook\nadd %9,1\n" + c.hook + "return\n"),
                        o);
    ASSERT_TRUE(r.ok()) << c.line << "\n" << describe(r);
    EXPECT_EQ(r.num(9), c.calls) << c.line;
    EXPECT_EQ(r.str(8), c.shown) << c.line;
    EXPECT_EQ(r.str(1), c.tag) << c.line;
  }
}

// 【】 in each code page: the brackets take two bytes in Shift_JIS and three in UTF-8, the tag reads
// the same, and a 】 on a later line is text of that line, not the end of the tag.
TEST(NameTag, LenticularBracketsInEveryCodePage) {
  struct Case {
    int codepage;
    std::string line, hook, shown, tag;
  };
  const std::string U_A = "\xE3\x81\x82", U_OPEN = "\xE3\x80\x90", U_CLOSE = "\xE3\x80\x91";
  const Case cases[] = {
      {932, OPEN + "Taro" + CLOSE + A, "gettag $1\n", A, "Taro"},
      {65001, U_OPEN + "Taro" + U_CLOSE + U_A, "gettag $1\n", U_A, "Taro"},
      {65001, U_OPEN + "Taro" + U_CLOSE + U_A, "", "[[[Taro]]]" + U_A, ""},
      {65001, U_OPEN + "Taro/%3" + U_CLOSE + U_A, "gettag $1,%2\n", U_A, "Taro"},
      // No 】 on the tag's line: the unclosed tag is text, and the next line keeps its 】.
      {932, OPEN + "Taro\n" + CLOSE + A, "gettag $1\n", "[[Taro" + CLOSE + A, ""},
      {65001, U_OPEN + "Taro\n" + U_CLOSE + U_A, "gettag $1\n", "[[[Taro" + U_CLOSE + U_A, ""},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.codepage = c.codepage;
    o.exit_after_ms = 5000;
    auto r = run_script(game_body("mov %3,7\ntextspeed 0\nzenkakko\npretextgosub *hook\n" + c.line +
                                  "\ngettext $8\nend\n*hook\n" + c.hook + "return\n"),
                        o);
    ASSERT_TRUE(r.ok()) << c.line << "\n" << describe(r);
    EXPECT_EQ(r.str(8), c.shown) << c.line;
    EXPECT_EQ(r.str(1), c.tag) << c.line;
    if (c.hook.find("%2") != std::string::npos) {
      EXPECT_EQ(r.num(2), 7) << c.line;
    }
  }
}

// Two tags in a row where the first hook takes its tag: the second tag still reaches the hook.
TEST(NameTag, EveryTagOfAPageReachesTheHook) {
  auto r = run_script(game_body("textspeed 0\npretextgosub *hook\n[A]\n[B]" + A +
                                "\nend\n*hook\nadd %9,1\ngettag $1\nmov $2,$2+$1\nreturn\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(2), "AB");
}

TEST(NameTag, NumericFieldsAreNumberTerms) {
  const NumCase cases[] = {
      {"[N/face]", 2, 3},  {"[N/%7]", 2, 42}, {"[N/-5]", 2, -5}, {"[N/12]", 2, 12},
      {"[N/]", 2, 0},      {"[N]", 2, 0},
  };
  for (const auto& c : cases) {
    auto r = run_script("*define\nnumalias face,3\ngame\n*start\nmov %7,42\n"
                        "textspeed 0\npretextgosub *hook\n" +
                        c.body + A + "\nend\n*hook\ngettag $1,%2\nreturn\n");
    ASSERT_TRUE(r.ok()) << c.body << "\n" << describe(r);
    EXPECT_EQ(r.str(1), "N") << c.body;
    EXPECT_EQ(r.num(c.var), c.expected) << c.body;
  }
}

}  // namespace
}  // namespace kv::test
