// The lookback's page log as scripts read it: page limits, the current page, recording on and off,
// name tags, the text form without line marks, and the argument errors.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xA0";  // あ

// Full-width digits of n, as display text shows %n.
std::string wide(int n) {
  std::string s = std::to_string(n), out;
  for (char c : s) out += std::string("\x82") + char(0x4F + (c - '0'));
  return out;
}

RunResult run_pages(const std::string& body) {
  RunOptions o;
  o.autoclick_ms = 40;
  return run_script(game_body("textspeed 0\n" + body), o);
}

TEST(LookbackLog, KeepsTheNewestPagesUpToTheLimit) {
  struct Case {
    std::string setup;
    int pages;
    int ask;
    int expect_page;  // page number whose text getlog gives
  };
  const Case cases[] = {
      {"", 20, 1, 20},  {"", 20, 16, 5},  {"", 20, 17, 5}, {"", 3, 9, 1},
      {"maxkaisoupage 4\n", 10, 4, 7}, {"maxkaisoupage 4\n", 10, 5, 7},
  };
  for (const Case& c : cases) {
    auto r = run_pages(c.setup + "for %1 = 1 to " + std::to_string(c.pages) + "\n" + A + "%1\\\nnext\ngetlog $1," +
                       std::to_string(c.ask) + "\n");
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.str(1), A + wide(c.expect_page)) << c.setup << c.pages << " pages, page " << c.ask;
  }
}

TEST(LookbackLog, CurrentPageRecordingAndLineMarks) {
  // getlog 0 gives the text shown so far on the page being shown; getlogtext drops the line marks.
  auto r = run_pages(A + "%1\\\n" + A + A + "\n" + A + "/\ngetlog $1,0\ngetlogtext $2,0\ngetlog $3,1\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(1), A + A + "\n" + A);
  EXPECT_EQ(r.str(2), A + A + A);
  EXPECT_EQ(r.str(3), A + wide(0));

  // With recording off the pages shown are not added; the last page recorded before stays page 1.
  r = run_pages(A + "\\\nlookbackoff\n" + A + A + "\\\n" + A + A + A + "\\\ngetlog $1,1\nlookbackon\n" + A +
                "\\\ngetlog $2,1\nlookbackflush\ngetlog $3,1\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(1), A);
  EXPECT_EQ(r.str(2), A);  // the page shown after recording came back
  EXPECT_EQ(r.str(3), "");
}

TEST(LookbackLog, NameTagsFollowTheirPages) {
  std::string script =
      "*define\npretextgosub *tag\ngame\n*tag\ngettag $9\nreturn\n*start\ntextspeed 0\n"
      "[Alice]" + A + "\\\n" + A + A + "\\\n[Bob]" + A + A + A + "@\n"
      "gettaglog $1,1\ngettaglog $2,2\ngettaglog $3,0\ngettaglog $4,99\nend\n";
  RunOptions o;
  o.autoclick_ms = 40;
  auto r = run_script(script, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(1), "");       // the untagged second page
  EXPECT_EQ(r.str(2), "Alice");
  EXPECT_EQ(r.str(3), "Bob");    // the page being shown
  EXPECT_EQ(r.str(4), "");       // the oldest entry: the commit at game start
}

TEST(LookbackLog, LongNameTagIsCut) {
  std::string name(400, 'n');
  std::string script = "*define\npretextgosub *tag\ngame\n*tag\ngettag $9\nreturn\n*start\ntextspeed 0\n[" + name + "]" + A +
                       "/\ngettaglog $1,0\nend\n";
  auto r = run_script(script);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(1), std::string(255, 'n'));
}

TEST(LookbackLog, ArgumentErrors) {
  struct Case {
    const char* body;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {"getlog %1,1", "構文エラー", "getlogの引数は文字変数です。"},
      {"gettaglog %1,1", "構文エラー", "gettaglogの引数は文字変数です。"},
      {"getlogtext 1,1", "構文エラー", "getlogtextの引数は文字変数です。"},
      {"lookbackcolor \"ffff00\"", "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。"},
  };
  for (const Case& c : cases) {
    auto r = run_script(game_body(c.body));
    ASSERT_TRUE(r.error) << c.body;
    EXPECT_EQ(r.error->title, c.title) << c.body;
    EXPECT_EQ(r.error->message, c.text) << c.body;
  }
}

TEST(LookbackLog, SettingsCommands) {
  auto r = run_script(game_body("lookbackcolor #102030\nlookbackvoice \"turn.wav\"\n"
                                "lookbacksp 5,6\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  const LookbackViewState& v = r.engine->menus.lookback;
  EXPECT_EQ(v.r, 0x10);
  EXPECT_EQ(v.g, 0x20);
  EXPECT_EQ(v.b, 0x30);
  EXPECT_EQ(v.page_voice, "turn.wav");
  EXPECT_TRUE(v.sprite_mode);
  EXPECT_EQ(v.up_sprite, 5);
  EXPECT_EQ(v.down_sprite, 6);
}

TEST(LookbackLog, LogSpriteShowsAPageAndSavesWithoutPicture) {
  auto r = run_pages(A + A + "\\\ngetlog $1,1\nlogsp 7,$1,10,20,#ff0000,#00ff00\nlogsph2 8,$1,0,0,10,12,2,2\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  const Sprite& s7 = r.engine->graphics.sprites[7];
  EXPECT_EQ(s7.spec, "bklg");
  EXPECT_EQ(s7.visible, 1);
  EXPECT_EQ(s7.x, 10);
  EXPECT_EQ(s7.y, 20);
  EXPECT_EQ(s7.surface.cell_count, 2);
  const Sprite& s8 = r.engine->graphics.sprites[8];
  EXPECT_EQ(s8.visible, 0);
  EXPECT_EQ(s8.spec, "bklg");
  EXPECT_FALSE(s8.surface.empty());
}

}  // namespace
}  // namespace kv::test
