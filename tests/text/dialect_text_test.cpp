// Forms translated games use: backquote segments inside a line, the English mode of the define
// block, and single-byte text that runs past the end of a page.
#include <gtest/gtest.h>

#include "script/codepage.h"
#include "support/harness.h"
#include "support/test_platform.h"
#include "text/page_layout.h"
#include "text/recording_run.h"
#include "text/text_window.h"

namespace kv::test {
namespace {

std::string sj(const char* utf8) { return CodePage(932).from_utf8(utf8); }

struct Case {
  const char* what;
  std::string define, body;
  std::vector<std::string> waits;  // "c" click wait, "p" page wait
  std::string page;                // the last page's text in the lookback
};

void check(const Case& c) {
  RunOptions o;
  o.autoclick_ms = 50;
  if (c.define.empty()) {
    auto run = run_recording("textspeed 0\n" + c.body + "\n", o);
    ASSERT_TRUE(run.result.ok()) << c.what << "\n" << describe(run.result);
    EXPECT_EQ(run.voices, c.waits) << c.what;
    EXPECT_EQ(lookback_page(*run.result.engine, 1), c.page) << c.what;
    return;
  }
  auto r = run_script("*define\n" + c.define + "\ngame\n*start\ntextspeed 0\n" + c.body + "\nend\n", o);
  ASSERT_TRUE(r.ok()) << c.what << "\n" << describe(r);
  EXPECT_EQ(lookback_page(*r.engine, 1), c.page) << c.what;
}

TEST(DialectText, BackquoteSegmentsInsideALine) {
  const Case cases[] = {
      {"segments around a wait", "", "`Text`@` more text`\\", {"c", "p"}, "Text more text"},
      {"a segment after an inline control", "", "!s0`Why? 100%`\\", {"p"}, "Why? 100%"},
      {"a segment after a colour", "", "#ff0000`Hi $ and ?`\\", {"p"}, "Hi $ and ?"},
      {"a segment inside double-byte text", "", sj("あ`a?b`い\\"), {"p"}, sj("あa?bい")},
      {"variables still expand before digits", "", "mov %3,42\n`n=%3`\\", {"p"}, "n=" + sj("４２")},
  };
  for (const Case& c : cases) check(c);
}

TEST(DialectText, EnglishModeLines) {
  const Case cases[] = {
      {"a line after >", "english", ">\"How are you? Fine.@ Yes!\\", {}, "\"How are you? Fine. Yes!"},
      {"a line that begins with a quote", "english", "\"Yes?\" she said.\\", {}, "\"Yes?\" she said."},
      {"a line that begins with a plain word", "english", "Press on which point" + sj("？") + "\\", {},
       "Press on which point" + sj("？")},
      {"commands stay commands", "english", "mov %1,5\n>%1 left?\\", {}, sj("５") + " left?"},
  };
  for (const Case& c : cases) check(c);
  // Without the declaration nothing changes: a plain word is an unknown command.
  auto plain = run_script(game_body("Press on\\"));
  ASSERT_TRUE(plain.error.has_value());
  EXPECT_EQ(plain.error->title, "構文エラー");
}

TEST(DialectText, SingleByteTextTurnsAFullPage) {
  // The default window holds 16 lines: 18 lines of English wait once for the full page, then for
  // the script's own page wait.
  std::string body = "textspeed 0\n";
  for (int k = 1; k <= 18; ++k) body += "`Line " + std::to_string(k) + (k == 18 ? "\\\n" : "\n");
  RunOptions o;
  o.autoclick_ms = 50;
  auto run = run_recording(body, o);
  ASSERT_TRUE(run.result.ok()) << describe(run.result);
  EXPECT_EQ(run.voices, (std::vector<std::string>{"p", "p"}));
  EXPECT_EQ(lookback_page(*run.result.engine, 1), "Line 17\nLine 18");
  // Double-byte text that overflows is still an error.
  std::string jp = "textspeed 0\n";
  for (int k = 1; k <= 18; ++k) jp += sj("あ") + "\n";
  auto over = run_script(game_body(jp));
  ASSERT_TRUE(over.error.has_value());
  EXPECT_EQ(over.error->message, "文字が枠をはみ出してしまいました。");
}

TEST(DialectText, LookbackLayoutFollowsThePage) {
  auto r = run_script(game_body(""));
  ASSERT_TRUE(r.ok()) << describe(r);
  const Engine& e = *r.engine;
  // Ruby: the base is laid out, the ruby kept for drawing over it.
  const std::string ruby = sj("(視覚小説/ビジュアルノベル)です");
  PageLayout l = lay_out_page(e, ruby, {23, true});
  ASSERT_EQ(l.chars.size(), 6u);
  ASSERT_EQ(l.rubies.size(), 1u);
  EXPECT_EQ(l.rubies[0].text, sj("ビジュアルノベル"));
  EXPECT_EQ(l.rubies[0].base_halves, 8);
  EXPECT_EQ(l.chars[4].halves, 8);  // "で"
  // Kinsoku: "、" never begins a line; the character before it goes down with it.
  std::string page;
  for (int k = 0; k < 22; ++k) page += sj("あ");
  page += sj("い、う");
  l = lay_out_page(e, page, {23, true});
  ASSERT_EQ(l.chars.size(), 25u);
  EXPECT_EQ(l.chars[22].line, 1);
  EXPECT_EQ(l.chars[22].halves, 0);
  EXPECT_EQ(l.chars[23].halves, 2);
  // The page itself was laid out the same way.
  auto shown = run_script(game_body("textspeed 0\n" + page + "/\ngetcursorpos %1,%2"));
  ASSERT_TRUE(shown.ok()) << describe(shown);
  EXPECT_EQ(shown.num(2), 16 + 28);
  EXPECT_EQ(shown.num(1), 21 + 3 * 26);
  // Half-width words wrap whole.
  l = lay_out_page(e, std::string(40, 'x') + " helloo world", {23, true});
  EXPECT_EQ(l.chars[40].line, 1);
  EXPECT_EQ(l.chars[40].halves, 0);
}

// A platform whose every fifth present takes 30 ms: characters due meanwhile follow at once.
class StallingPlatform final : public TestPlatform {
 public:
  void present(const platform::FrameView&, int, int, int, int) override {
    if (++presents_ % 5 == 0) now_ += 30;
  }

 private:
  int presents_ = 0;
};

TEST(DialectText, TextIsPacedFromTheLineStart) {
  RunOptions o;
  o.make_platform = [] { return std::make_unique<StallingPlatform>(); };
  std::string line;
  for (int k = 0; k < 20; ++k) line += sj("あ");
  auto r = run_script(game_body("textspeed 10\n" + sj("い") + "/\nresettimer\n" + line + "/\ngettimer %1"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // 20 characters at 10 ms: 200 ms, stalls included, plus at most one stall after the last.
  EXPECT_GE(r.num(1), 190);
  EXPECT_LE(r.num(1), 230);
}

}  // namespace
}  // namespace kv::test
