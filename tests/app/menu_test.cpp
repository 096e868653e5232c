/*
 * Checks the menu bar the engine hands to the platform: its built-in items and check marks, what
 * each menu command changes, and how resetmenu, insertmenu, killmenu, deletemenu and menusetwindow
 * shape menus from the define block. Most tests run a script straight to its end with idle_engine,
 * then call run_menu_command or window_proc directly on the finished engine. The rest queue menu
 * events and answers that arrive during a wait. shown_item searches the nested items the platform
 * was given, while menu_item_checked asks the engine, so a check mark is compared in both places.
 */
#include <gtest/gtest.h>

#include "app/menu_commands.h"
#include "app/menu_model.h"
#include "app/window_proc.h"
#include "script/codepage.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// Script text in the game's code page.
std::string sjis(const std::string& utf8) { return CodePage(932).from_utf8(utf8); }

using platform::MenuItem;
using platform::MsgId;

// Runs the define block, the game start and an immediate end, leaving an engine for tests to drive
// directly. The define text goes before game, so it runs in the define block.
RunResult idle_engine(const std::string& define = "") {
  return run_script("*define\n" + define + "game\n*start\nend\n");
}

// The item with this id in what the platform was last handed.
const MenuItem* shown_item(const std::vector<MenuItem>& items, int32_t id) {
  // The search is depth-first. Popups are entered but never matched themselves, and the first leaf
  // with the id wins. nullptr means the item is shown nowhere.
  for (const auto& m : items) {
    if (m.popup) {
      if (const MenuItem* f = shown_item(m.children, id)) return f;
    } else if (m.id == id) {
      return &m;
    }
  }
  return nullptr;
}

// Only the top row's texts are collected; submenus are left out.
std::vector<std::string> top_texts(const Engine& e) {
  std::vector<std::string> v;
  for (const auto& m : e.platform.menu_bar().items) v.push_back(m.text);
  return v;
}

TEST(Menu, BuiltInMenuIsShownWithItsCheckMarks) {
  auto r = idle_engine();
  const auto& bar = r.engine->platform.menu_bar();
  EXPECT_TRUE(bar.visible);
  // The built-in bar in its fixed order. Index 1 is the font menu used below.
  std::vector<std::string> want = {"画面", "フォント", "表示形式", "文字速度", "ボリューム", "選択肢まで進む",
                                   "オートモード", "読み上げ (V)", "CD-DA", "バージョン情報", "終了"};
  EXPECT_EQ(top_texts(*r.engine), want);
  // The default state: windowed, default font, page display off, normal speed, sound and CD on.
  for (int id : {kCmdWindow, kCmdDefaultFont, kCmdPageDisplayOff, kCmdSpeedNormal, kCmdSoundOn, kCmdCdOn}) {
    const MenuItem* m = shown_item(bar.items, id);
    ASSERT_NE(m, nullptr) << id;
    EXPECT_TRUE(m->checked) << id;
  }
  for (int id : {kCmdFullScreen, kCmdPageDisplayOn, kCmdSpeedSlow, kCmdSoundOff, kCmdCdOff})
    EXPECT_FALSE(shown_item(bar.items, id)->checked) << id;
  // The font menu ends with "デフォルト"; the faces found come before it with ids from 0.
  const MenuItem& fonts = bar.items[1];
  EXPECT_EQ(fonts.children.back().id, kCmdDefaultFont);
  // i + 1 < size skips the last entry and does not wrap round on an empty list.
  for (size_t i = 0; i + 1 < fonts.children.size(); ++i) EXPECT_EQ(fonts.children[i].id, int32_t(i));
}

// Each on/off command changes its setting and moves the check mark to the item chosen.
TEST(Menu, SettingCommandsMoveTheirCheckMarks) {
  // Each command is paired with the item that loses its check and a test of the setting the
  // command should leave.
  struct Case {
    int id, partner;
    std::function<bool(const Engine&)> setting;
  } cases[] = {
      {kCmdPageDisplayOn, kCmdPageDisplayOff, [](const Engine& e) { return e.app.menu.page_display; }},
      {kCmdPageDisplayOff, kCmdPageDisplayOn, [](const Engine& e) { return !e.app.menu.page_display; }},
      {kCmdSpeedSlow, kCmdSpeedNormal, [](const Engine& e) { return e.app.menu.text_speed_choice == 0; }},
      {kCmdSpeedFast, kCmdSpeedNormal, [](const Engine& e) { return e.app.menu.text_speed_choice == 2; }},
      {kCmdSoundOff, kCmdSoundOn, [](const Engine& e) { return !e.app.menu.sound_on; }},
      {kCmdCdOff, kCmdCdOn, [](const Engine& e) { return !e.app.menu.cd_on; }},
      {kCmdReadSkipOff, kCmdReadSkipOn, [](const Engine& e) { return !e.app.menu.read_skip; }},
  };
  for (const auto& c : cases) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    // Page display is off by default, so it is switched on first; otherwise the Off command would
    // change nothing.
    if (c.id == kCmdPageDisplayOff) run_menu_command(e, kCmdPageDisplayOn);
    run_menu_command(e, c.id);
    EXPECT_TRUE(c.setting(e)) << c.id;
    EXPECT_TRUE(menu_item_checked(e, c.id)) << c.id;
    EXPECT_FALSE(menu_item_checked(e, c.partner)) << c.id;
    // The bar is compared only where the item is shown in it; menu_item_checked covers the rest.
    if (const MenuItem* m = shown_item(e.platform.menu_bar().items, c.id)) {
      EXPECT_TRUE(m->checked) << c.id;
    }
  }
}

TEST(Menu, PageDisplayIsRefusedWhileAutoclickRuns) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  // Set directly on the engine: while autoclick runs, page display cannot be switched on.
  e.app.menu.autoclick_active = true;
  run_menu_command(e, kCmdPageDisplayOn);
  EXPECT_FALSE(e.app.menu.page_display);
}

TEST(Menu, SkipWaitsForReadTextInReadSkipMode) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  // Four script positions, none of them read, so position 3 counts as unread.
  e.script.read_flags.assign(4, 0);  // nothing read yet
  e.script.pos = 3;
  // With read-skip on, skipping from unread text is refused.
  run_menu_command(e, kCmdSkip);
  EXPECT_FALSE(e.app.input.skip_mode);
  run_menu_command(e, kCmdReadSkipOff);
  // Once read-skip is off, the same command starts skipping.
  run_menu_command(e, kCmdSkip);
  EXPECT_TRUE(e.app.input.skip_mode);
}

TEST(Menu, ResetAsksAndRestartsTheGameOnYes) {
  // %300 survives the restart and counts how often *start ran. Only the first run waits, which
  // gives the answer and the menu event at 600 ms a wait to arrive in.
  for (auto [answer, starts] : {std::pair{"no", 1}, {"yes", 2}}) {
    RunOptions o;
    o.input = std::string("at 600 answer ") + answer + "\nat 600 menu 40028\n";
    auto r = run_script("*define\ngame\n*start\nadd %300,1\nif %300=1 wait 1000\nend\n", o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(300), starts) << answer;
    EXPECT_EQ(r.boxes().at(0), "[重置确认] 确定要重置吗？");
  }
}

TEST(Menu, DeletemenuNeverShowsABar) {
  auto r = idle_engine("deletemenu\n");
  Engine& e = *r.engine;
  // Once deletemenu has run, no bar shows for the pointer in the top row, for an Alt release or
  // after going back to a window.
  EXPECT_FALSE(e.platform.menu_bar().visible);
  run_menu_command(e, kCmdFullScreen);
  window_proc(e, {MsgId::MouseMove, 0, 10, 0});
  window_proc(e, {MsgId::KeyUp, int32_t(platform::Key::Alt), 0, 0});
  EXPECT_FALSE(e.platform.menu_bar().visible);
  run_menu_command(e, kCmdWindow);
  EXPECT_FALSE(e.platform.menu_bar().visible);
}

TEST(Menu, FontItemsChooseTheFaceAndMoveTheCheck) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  // Two faces stand in for those found, with ids 0 and 1.
  e.app.menu_bar.fonts = {"FaceA", "FaceB"};
  e.text.default_face = "SimHei";
  // Id 1 chooses the second face.
  run_menu_command(e, 1);
  EXPECT_EQ(e.text.selected_face, "FaceB");
  EXPECT_TRUE(menu_item_checked(e, 1));
  EXPECT_FALSE(menu_item_checked(e, kCmdDefaultFont));
  run_menu_command(e, 7);  // no such font: nothing changes
  EXPECT_EQ(e.app.menu.font_item, 1);
  run_menu_command(e, kCmdDefaultFont);
  // The default item goes back to the text's default face.
  EXPECT_EQ(e.text.selected_face, "SimHei");
  EXPECT_TRUE(menu_item_checked(e, kCmdDefaultFont));
}

TEST(Menu, AboutBoxShowsTheVersion) {
  RunOptions o;
  o.input = "at 600 menu 40005\n";
  auto r = run_script(game_body("wait 700"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  ASSERT_EQ(r.boxes().size(), 1u);
  // rfind at 0 checks that the box starts with this line; more text may follow it.
  EXPECT_EQ(r.boxes()[0].rfind("[版本信息] Kalvoret Version 2.82\n", 0), 0u) << r.boxes()[0];
}

TEST(Menu, AboutCommandEditsAVariableInDebugMode) {
  RunOptions o;
  // An empty debug file in the game folder turns on debug mode.
  o.files["kalvoret.debug"] = "";
  // The two answers are a variable number and its new value, so 7 and -25 set %7 to -25.
  o.input = "at 0 answer 7\nat 0 answer -25\nat 600 menu 40005\n";
  auto r = run_script(game_body("wait 700"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(7), -25);
}

// ---- Menu customisation ---------------------------------------------------------------------------

TEST(MenuCustom, ItemsGoInFrontAndSubmenusFillByDepth) {
  // Top-level items go in front, so 終了, inserted first, ends up last. The depth-1 items go into
  // the popup inserted just before them, in insertion order.
  auto r = idle_engine(sjis(
      "resetmenu\ninsertmenu \"終了\",end\ninsertmenu \"リセット\",reset\n"
      "insertmenu \"画面\",sub\ninsertmenu \"フル\",FULL,1\ninsertmenu \"窓\",window,1\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  const auto& items = r.engine->platform.menu_bar().items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "画面");
  EXPECT_EQ(items[1].text, "リセット");
  EXPECT_EQ(items[1].id, 40028);
  EXPECT_EQ(items[2].id, 40001);
  ASSERT_EQ(items[0].children.size(), 2u);
  EXPECT_EQ(items[0].children[0].id, 40003);
  EXPECT_TRUE(items[0].children[0].checked);  // check marks follow the settings
  EXPECT_EQ(items[0].children[1].id, 40002);
}

TEST(MenuCustom, CustomItemsPostTheirCommands) {
  RunOptions o;
  // Both events at 600 ms are handled within the 700 ms wait.
  o.input = "at 600 menu 40016\nat 600 menu 40026\n";
  auto r = run_script(sjis("*define\nresetmenu\ninsertmenu \"速い\",textfast\ninsertmenu \"既読オフ\",KIDOKUOFF\n"
                           "insertmenu \"速度\",textspeed\ngame\n*start\nwait 700\nend\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->app.menu.text_speed_choice, 2);
  EXPECT_FALSE(r.engine->app.menu.read_skip);
  EXPECT_TRUE(r.engine->text.custom_speed_menu);  // a TEXTSPEED item was inserted
}

TEST(MenuCustom, KillmenuRemovesATopLevelItem) {
  // killmenu 0 removes the front item, a. killmenu 5 points past the end and is ignored without an
  // error.
  auto r = idle_engine("resetmenu\ninsertmenu \"b\",end\ninsertmenu \"a\",reset\nkillmenu 0\nkillmenu 5\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  ASSERT_EQ(r.engine->platform.menu_bar().items.size(), 1u);
  EXPECT_EQ(r.engine->platform.menu_bar().items[0].text, "b");
}

TEST(MenuCustom, Errors) {
  // The cases: insertmenu without resetmenu first, resetmenu given twice, an unknown command name,
  // end given depth 1, and a colour with a character that is not a hex digit.
  struct Case {
    std::string define, title, message;
  } cases[] = {
      {"insertmenu \"a\",end\n", "エラー", "resetmenuを使わないとメニューをカスタムできません。"},
      {"resetmenu\nresetmenu\n", "エラー", "resetmenuは一度だけしか使えません。"},
      {"resetmenu\ninsertmenu \"a\",nosuch\n", "エラー", "メニューカスタマイズ指定が間違っています。"},
      {"resetmenu\ninsertmenu \"a\",end,1\n", "エラー", "メニューカスタマイズ指定が間違っています。"},
      {"menusetwindow 1,2,3,4,0,0,#12345g\n", "構文エラー",
       "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
  };
  for (const auto& c : cases) {
    auto r = idle_engine(c.define);
    ASSERT_TRUE(r.error) << c.define;
    EXPECT_EQ(r.error->title, c.title) << c.define;
    EXPECT_EQ(r.error->message, c.message) << c.define;
  }
}

TEST(MenuCustom, TooManyItemsInOneMenuAreRefused) {
  std::string define = "resetmenu\n";
  // The <= makes kMaxMenuItems + 1 items in one menu, one past the limit.
  for (size_t i = 0; i <= kMaxMenuItems; ++i) define += "insertmenu \"x\",end\n";
  auto r = idle_engine(define);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->message, "メニューの項目が多すぎます。");
}

TEST(MenuCustom, MenusetwindowSetsTheMenuWindowOfTheSelectionMenuMode) {
  // The pitches are the glyph sizes plus the third and fourth arguments (20 + 2 = 22, 20 + 4 =
  // 24). The fifth and sixth arguments set bold and shadow. Without a colour, 0x999999 is kept.
  struct Case {
    std::string args;
    MenuWindowLayout want;
  } cases[] = {
      {"20,20,2,4,1,0,#ff0000", {20, 20, 22, 24, true, false, 0xff0000}},
      {"10,12,0,1,0,1", {10, 12, 10, 13, false, true, 0x999999}},
  };
  for (const auto& c : cases) {
    auto r = run_script("*define\ngame\n*start\nmenusetwindow " + c.args + "\nmov %0,1\nend\n");
    ASSERT_TRUE(r.ok()) << c.args << describe(r);
    const MenuWindowLayout& l = r.engine->text.select.menu_window;
    EXPECT_EQ(l.glyph_w, c.want.glyph_w);
    EXPECT_EQ(l.glyph_h, c.want.glyph_h);
    EXPECT_EQ(l.pitch_x, c.want.pitch_x);
    EXPECT_EQ(l.pitch_y, c.want.pitch_y);
    EXPECT_EQ(l.bold, c.want.bold);
    EXPECT_EQ(l.shadow, c.want.shadow);
    EXPECT_EQ(l.colour, c.want.colour) << c.args;
    EXPECT_EQ(r.num(0), 1);  // the position is behind the arguments
  }
}

TEST(MenuCustom, ScriptRunsMenuCommands) {
  // menu_click_page alone switches page display on.
  auto page = run_script(game_body("menu_click_page"));
  EXPECT_TRUE(page.engine->app.menu.page_display);
  // The second script switches page display off again with menu_click_def. isfull reads 1 after
  // menu_full and 0 after menu_window, and menu_automode shows in isskip as 2.
  auto r = run_script(game_body("menu_full\nisfull %0\nmenu_click_page\nmenu_window\nisfull %2\n"
                                "menu_click_def\nmenu_cd_off\nmenu_automode\nisskip %3"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 1);
  EXPECT_EQ(r.num(2), 0);
  EXPECT_FALSE(r.engine->app.menu.page_display);
  EXPECT_FALSE(r.engine->app.menu.cd_on);
  EXPECT_EQ(r.num(3), 2);
  // No answer is queued, so the close question takes its first button, and the run ends before %0
  // is set.
  auto end = run_script(game_body("menu_end\nmov %0,1"));
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.num(0), 0);  // the confirmed close ended the run inside menu_end
}

}  // namespace
}  // namespace kv::test
