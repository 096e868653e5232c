// The right-click menu as the player meets it in a click wait: the modes, the menu of script items,
// the save/load screen and the yes/no box drawn in the game picture, and what each action leaves.
#include <gtest/gtest.h>

#include "player/menu_test_util.h"
#include "support/harness.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xA0";  // あ
const Rgb3 kWhite{255, 255, 255};
const Rgb3 kNormal{0xAA, 0xAA, 0xAA};
const Rgb3 kDisabled{0x55, 0x55, 0x99};

// Menu geometry with the default menu font (26 wide, 28 high lines) on a 640 x 480 screen: option k
// of n, each caption `bytes` long, starts at this point.
struct Point {
  int x, y;
};
Point option_at(int k, int n, int bytes) { return {320 - 26 * bytes / 4 + 4, 240 - (n / 2 - k) * 28 + 6}; }
// Slot line i of the save/load screen with 9 slots: lines are 34 bytes long.
Point slot_at(int i) { return {320 - 34 * 26 / 4 + 4, 240 - 3 * 28 + i * 28 + 6}; }
const Point kYes{320 - 4 * 26 + 4, 240 + 28 + 6};
const Point kNo{320 + 2 * 26 + 4, 240 + 28 + 6};

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }
std::string click(int t, Point p) { return at(t, "click " + std::to_string(p.x) + " " + std::to_string(p.y)); }

// A page of two characters waiting for a click, then %1 = 1.
std::string waiting_page(const std::string& setup) {
  return game_body(setup + "\ntextspeed 0\n" + A + A + "@\nmov %1,1\n");
}

TEST(RightClickMenu, OpensOverTheWaitAndCancelRestoresThePage) {
  TempDir out;
  const std::string d = out.path() + "/";
  RunOptions o;
  o.input = at(1000, "rclick") + at(1100, "shot " + d + "menu.png") + at(1200, "rclick") +
            at(1300, "shot " + d + "after.png") + at(1400, "click");
  auto r = run_script(waiting_page("rmenu \"Save\",save,\"Load\",load,\"End\",end"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  auto menu = read_shot(d + "menu.png");
  ASSERT_TRUE(menu);
  Box captions = find_colour(*menu, kNormal, 0, 100);
  ASSERT_GT(captions.count, 0);
  EXPECT_GE(captions.top, 212);   // three options centred on the screen
  EXPECT_LT(captions.bottom, 296);
  EXPECT_GE(captions.left, 294);
  EXPECT_EQ(find_colour(*menu, kWhite).count, 0);  // the page's text is off while the menu is up
  auto after = read_shot(d + "after.png");
  ASSERT_TRUE(after);
  EXPECT_EQ(find_colour(*after, kNormal, 0, 100).count, 0);
  Box page = find_colour(*after, kWhite);
  ASSERT_GT(page.count, 0);
  EXPECT_EQ((page.right - 21) / 26 + 1, 2);
}

TEST(RightClickMenu, SaveScreenListsSlotsAndTheQuestionComesUp) {
  TempDir out;
  const std::string d = out.path() + "/";
  RunOptions o;
  o.input = at(1000, "rclick") + click(1100, option_at(0, 3, 4)) + at(1200, "shot " + d + "save.png") +
            click(1300, slot_at(2)) + at(1400, "shot " + d + "question.png") + click(1500, kNo) +
            at(1600, "key escape") + at(1700, "shot " + d + "after.png") + at(1800, "click");
  auto r = run_script(waiting_page("rmenu \"Save\",save,\"Load\",load,\"End\",end"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  auto save = read_shot(d + "save.png");
  ASSERT_TRUE(save);
  // The title in the text colour above the slots, the empty slots in the disabled colour.
  Box title = find_colour(*save, kWhite, 0, 0, 639, 150);
  ASSERT_GT(title.count, 0);
  EXPECT_GE(title.top, 100);
  EXPECT_LT(title.bottom, 100 + 28);
  Box slots = find_colour(*save, kDisabled);
  ASSERT_GT(slots.count, 0);
  EXPECT_GE(slots.top, slot_at(0).y - 6);
  EXPECT_LT(slots.bottom, slot_at(8).y - 6 + 28);
  EXPECT_GE(slots.left, slot_at(0).x - 4);
  auto question = read_shot(d + "question.png");
  ASSERT_TRUE(question);
  // The choices in the normal colour on the line below the middle.
  Box choices = find_colour(*question, kNormal, 0, 260);
  ASSERT_GT(choices.count, 0);
  EXPECT_GE(choices.top, 268);
  EXPECT_GE(choices.left, kYes.x - 4);
  auto after = read_shot(d + "after.png");
  ASSERT_TRUE(after);
  EXPECT_EQ(find_colour(*after, kDisabled).count, 0);
  EXPECT_GT(find_colour(*after, kWhite).count, 0);
}

TEST(RightClickMenu, ModesAndEnable) {
  struct Case {
    const char* setup;
    bool window_hidden_after_rclick;
  };
  // A shot taken after a right click tells whether the window went away.
  const Case cases[] = {
      {"", true},                    // window erase, the default
      {"roff", false},
      {"rmode 0", false},
      {"rmenu \"End\",end\nrmode 0", false},
  };
  for (const Case& c : cases) {
    TempDir out;
    RunOptions o;
    o.input = at(1000, "rclick") + at(1100, "shot " + out.path() + "/s.png") + at(1200, "click") + at(1300, "click");
    auto r = run_script(waiting_page(c.setup), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(1), 1) << c.setup;
    auto s = read_shot(out.path() + "/s.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(find_colour(*s, kWhite).count == 0, c.window_hidden_after_rclick) << c.setup;
    EXPECT_EQ(find_colour(*s, kNormal, 0, 100).count, 0) << c.setup;
  }
}

TEST(RightClickMenu, WindowEraseWaitsForAClickBeforeTheTextGoesOn) {
  RunOptions o;
  // The first click brings the window back; only the second ends the wait.
  o.input = at(1000, "rclick") + at(1100, "click") + at(5000, "click");
  auto r = run_script(game_body("textspeed 0\nresettimer\n" + A + "@\ngettimer %1\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_GE(r.num(1), 4000);
  EXPECT_TRUE(r.engine->text.window_shown);
}

TEST(RightClickMenu, ResetAndEndAskFirst) {
  // Reset: yes restarts at *start (a global variable counts the starts).
  RunOptions o;
  o.input = at(1000, "rclick") + click(1100, option_at(0, 1, 6)) + click(1200, kYes) + at(2000, "click");
  auto r = run_script("*define\ngame\n*start\nadd %200,1\nrmenu \"Reset!\",reset\ntextspeed 0\n" + A +
                          "@\nmov %1,1\nend\n",
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(200), 2);
  EXPECT_EQ(r.num(1), 1);

  // Declining goes back to the menu; a right click there cancels and the game goes on as before.
  o.input = at(1000, "rclick") + click(1100, option_at(0, 1, 6)) + click(1200, kNo) + at(1300, "rclick") +
            at(1400, "click");
  r = run_script("*define\ngame\n*start\nadd %200,1\nrmenu \"Reset!\",reset\ntextspeed 0\n" + A + "@\nmov %1,1\nend\n",
                 o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(200), 1);
  EXPECT_EQ(r.num(1), 1);

  // End: yes ends the run normally without going on.
  o.input = at(1000, "rclick") + click(1100, option_at(0, 1, 4)) + click(1200, kYes) + at(1300, "click");
  r = run_script(waiting_page("rmenu \"Quit\",end"), o);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.num(1), 0);
}

TEST(RightClickMenu, RgosubRoutineRunsAndTheWaitComesBack) {
  RunOptions o;
  o.input = at(1000, "rclick") + at(1500, "click");
  auto r = run_script(game_body("rgosub *rc\ntextspeed 0\n" + A + "@\nmov %1,1\nend\n*rc\nadd %2,1\nreturn\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(2), 1);
  EXPECT_EQ(r.num(1), 1);
  // `rmenu` replaces the routine.
  r = run_script(game_body("rgosub *rc\nroff\ntextspeed 0\n" + A + "@\nmov %1,1\nend\n*rc\nadd %2,1\nreturn\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(2), 0);
}

TEST(RightClickMenu, AWaitLeftBehindIsNotBroughtBackByALaterReturn) {
  // The right-click routine leaves by `goto`, or loads a game; the next ordinary `return` must not
  // bring the page wait the routine interrupted back. %9 is the time the end was reached; `end_ms` is
  // the click that ends the last page.
  const std::string sub = "*sub\nreturn\n";
  struct Case {
    std::string script, input;
    int end_ms;
  } cases[] = {
      // Page 2's wait ends at 2000, the `return` of *sub goes on, page 3's wait ends at 3000.
      {A + "\\\n*resume\n" + A + "\\\ngosub *sub\n" + A + "\\\ngettimer %9\nend\n" + sub + "*rc\ngoto *resume\n",
       at(1000, "rclick") + at(2000, "click") + at(3000, "click") + at(4000, "click") + at(5000, "click"), 3000},
      // Saved in page 1's wait (a global counter survives the load), loaded in page 2's: page 1 again
      // until 3700, page 2 until 4300.
      {A + "\\\ngosub *sub\n" + A + "\\\ngosub *sub\ngettimer %9\nend\n" + sub +
           "*rc\ninc %301\nif %301 == 1 systemcall save\nif %301 == 2 systemcall load\nreturn\n",
       at(1000, "rclick") + click(1300, slot_at(0)) + click(1600, kYes) + at(2000, "click") + at(2500, "rclick") +
           click(2800, slot_at(0)) + click(3100, kYes) + at(3700, "click") + at(4300, "click") +
           at(4900, "click") + at(5500, "click"),
       4300},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.input = c.input;
    auto r = run_script(game_body("rgosub *rc\ntextspeed 0\n" + c.script), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_NEAR(r.num(9), c.end_ms, 50) << c.script;
  }
}

TEST(RightClickMenu, SystemcallRunsActionsDirectly) {
  // `systemcall save` opens the save screen even with right clicks disabled; Escape leaves it.
  TempDir out;
  RunOptions o;
  o.input = at(1000, "shot " + out.path() + "/s.png") + at(1100, "key escape");
  auto r = run_script(game_body("rmode 0\nsystemcall save\nmov %1,1\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  auto s = read_shot(out.path() + "/s.png");
  ASSERT_TRUE(s);
  EXPECT_GT(find_colour(*s, kDisabled).count, 0);

  // `systemcall reset` with yes restarts the game.
  o.input = at(1000, "click " + std::to_string(kYes.x) + " " + std::to_string(kYes.y));
  r = run_script("*define\ngame\n*start\nadd %200,1\nif %200 == 1 systemcall reset\nmov %1,%200\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 2);

  // The load dialog and the return-to-title box go through the platform's boxes.
  o.input = at(100, "answer ok") + at(100, "answer no");
  r = run_script(game_body("wait 100\nsystemcall loaddlg\nsystemcall resetdlg\nmov %1,1\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 1);
  ASSERT_EQ(r.boxes().size(), 2u);
  EXPECT_NE(r.boxes()[1].find("回到标题"), std::string::npos);
}

TEST(RightClickMenu, CommandErrorsAndSettings) {
  struct Case {
    const char* body;
    const char* text;
  };
  const Case cases[] = {
      {"rmenu \"a\",save,\"b\",jump", "rmenu命令へのパラメータが間違っています。"},
      {"systemcall fly", "systemcall命令へのパラメータが間違っています。"},
  };
  for (const Case& c : cases) {
    auto r = run_script(game_body(c.body));
    ASSERT_TRUE(r.error) << c.body;
    EXPECT_EQ(r.error->title, "エラー");
    EXPECT_EQ(r.error->message, c.text);
  }
  auto r = run_script(game_body("rmenu \"a\",lookback2,\"b\",\"resetdlg\"\nsavename \"S\",\"L\",\"slot\"\nsavenumber 30\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  const RightClickMenuState& m = r.engine->menus.rmenu;
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.items[0].action, MenuAction::Clear);
  EXPECT_EQ(m.items[1].action, MenuAction::ResetDialog);
  EXPECT_EQ(m.save_title, "S");
  EXPECT_EQ(m.load_title, "L");
  EXPECT_EQ(m.slot_word, "slot");
  EXPECT_EQ(m.slots, 20);
  EXPECT_EQ(m.mode, RightClickMode::Menu);
}

}  // namespace
}  // namespace kv::test
