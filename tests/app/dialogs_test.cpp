/*
 * Drives the settings dialogs, the message boxes, the input dialogs and the screen edit field
 * through scripted runs, and checks what each one stores. Input strings queue timed events of the
 * form "at <ms> answer/menu/char/key/click", which run_script feeds in while the script waits;
 * whichever box or dialog opens next takes the next queued answer. The view functions are called
 * directly on a finished engine to check the sliders and labels a dialog would show. sjis converts
 * script text to the game's code page before a run, and stored strings are turned back with
 * to_utf8 before they are compared with UTF-8 literals.
 */
#include <gtest/gtest.h>

#include "app/dialogs.h"
#include "app/input_dialogs.h"
#include "script/command_table.h"
#include "sound/sound.h"
#include "script/codepage.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// Script text in the game's code page.
std::string sjis(const std::string& utf8) { return CodePage(932).from_utf8(utf8); }

// ---- Settings dialogs -----------------------------------------------------------------------------

TEST(SettingsDialogs, TextSpeedDialogStoresThePositionOnClosing) {
  // The answers are queued before the menu event. With settextspeed 10,50, an answer of 80 is held
  // to 50. An untouched speed of 20 stays, since it lies in 10..50. With 30,50 the speed is raised
  // to 30 as the dialog closes.
  struct Case {
    std::string define, input;
    int32_t speed;
  } cases[] = {
      {"", "at 0 answer 25\n", 25},                          // moved, then closed
      {"", "at 0 answer 25\nat 0 answer close\n", 25},       // moved, closed with its close box
      {"settextspeed 10,50\n", "at 0 answer 80\n", 50},      // held inside the range
      {"settextspeed 10,50\n", "", 20},                      // the speed 20 is kept as it is
      {"settextspeed 30,50\n", "", 30},                      // 20 is brought into the range
  };
  for (const auto& c : cases) {
    RunOptions o;
    // The menu event at 600 ms falls inside the script's 700 ms wait, so the answers queued at 0
    // are already waiting when it comes.
    o.input = c.input + "at 600 menu 40030\n";
    auto r = run_script("*define\n" + c.define + "game\n*start\nwait 700\nend\n", o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.engine->text.win.speed, c.speed) << c.define << c.input;
    // The first speed-table entry follows the window speed, so both places hold the stored
    // position.
    EXPECT_EQ(r.engine->text.speed_table[0], c.speed) << c.define << c.input;
  }
}

TEST(SettingsDialogs, TextSpeedDialogViewShowsTheRange) {
  auto r = run_script("*define\nsettextspeed 5,60\ngame\n*start\nend\n");
  // The view is built on the finished engine without opening anything, so the slider shows the
  // script's range and the current speed.
  platform::DialogView v = text_speed_dialog_view(*r.engine);
  ASSERT_EQ(v.sliders.size(), 1u);
  EXPECT_EQ(v.title, "文字表示設定");
  EXPECT_EQ(v.sliders[0].min, 5);
  EXPECT_EQ(v.sliders[0].max, 60);
  // 20 is the speed before any dialog, and it is shown as it is because it lies within 5..60.
  EXPECT_EQ(v.sliders[0].value, 20);
  EXPECT_EQ(v.sliders[0].low_label, "速い");
  EXPECT_EQ(v.sliders[0].high_label, "遅い");
}

TEST(SettingsDialogs, SpeedDialogsNameTheirUnitInTheGamesLanguage) {
  // The same script runs in each code page. 936 gets its own unit names, and UTF-8 falls back to
  // the dialogs' own ones.
  struct Case {
    int codepage;
    const char *per_character, *per_page;
  } cases[] = {
      {932, "ミリ秒/文字", "ミリ秒/ページ"},
      {936, "毫秒/字", "毫秒/页"},
      {kUtf8CodePage, "ミリ秒/文字", "ミリ秒/ページ"},  // the dialogs' own language
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.codepage = c.codepage;
    auto r = run_script("*define\nautomode_time2 100,500,3000\ngame\n*start\nend\n", o);
    ASSERT_TRUE(r.ok()) << describe(r);
    platform::DialogView text = text_speed_dialog_view(*r.engine);
    platform::DialogView autos = auto_speed_dialog_view(*r.engine);
    ASSERT_EQ(text.sliders.size(), 1u);
    ASSERT_EQ(autos.sliders.size(), 1u);
    EXPECT_EQ(text.sliders[0].unit, c.per_character) << c.codepage;
    // The auto-mode time is a wait per page; a negative one counts per character.
    EXPECT_EQ(autos.sliders[0].unit, c.per_page) << c.codepage;
    EXPECT_EQ(autos.sliders[0].negative_unit, c.per_character) << c.codepage;
  }
}

TEST(SettingsDialogs, AutoSpeedDialogStoresTheAutoModeTime) {
  // The range is 100,500,3000. An answer of 9999 is held to the top, 3000, and a cancel keeps the
  // middle value, 500. A middle value of 5000 is already outside the range and is cut to 3000 just
  // by opening and closing.
  struct Case {
    std::string define, input;
    int32_t time;
  } cases[] = {
      {"automode_time2 100,500,3000\n", "at 0 answer 1200\n", 1200},
      {"automode_time2 100,500,3000\n", "at 0 answer 9999\n", 3000},
      {"automode_time2 100,500,3000\n", "at 0 answer cancel\n", 500},
      {"automode_time2 100,5000,3000\n", "", 3000},  // outside the range: clamped at once
      // No range (no automode_time2): opening and closing leaves the wait alone, and so does an
      // answer, as the bar cannot move.
      {"automode_time 1500\n", "", 1500},
      {"automode_time 1500\n", "at 0 answer 0\n", 1500},
  };
  for (const auto& c : cases) {
    RunOptions o;
    // The menu event comes during the 700 ms wait, after any answer queued at 0.
    o.input = c.input + "at 600 menu 40031\n";
    auto r = run_script("*define\n" + c.define + "game\n*start\nwait 700\nend\n", o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.engine->text.auto_time, c.time) << c.input;
  }
}

TEST(SettingsDialogs, AutoSpeedDialogWithoutARangeCannotMove) {
  auto r = run_script("*define\nautomode_time 1500\ngame\n*start\nend\n");
  platform::DialogView v = auto_speed_dialog_view(*r.engine);
  ASSERT_EQ(v.sliders.size(), 1u);
  // automode_time alone gives no range, so the slider is disabled but still shows the wait that
  // was set.
  EXPECT_FALSE(v.sliders[0].enabled);
  EXPECT_EQ(v.sliders[0].value, 1500);
  // Building the view leaves the engine's wait unchanged.
  EXPECT_EQ(r.engine->text.auto_time, 1500);
}

TEST(SettingsDialogs, VolumeDialogShowsAttenuationsAndStoresThem) {
  auto r = run_script(game_body(""));
  Engine& e = *r.engine;
  platform::DialogView v = volume_dialog_view(e);
  EXPECT_EQ(v.title, "ボリュームの設定");
  ASSERT_EQ(v.sliders.size(), 3u);
  EXPECT_EQ(v.sliders[0].label, "ボイス");
  EXPECT_EQ(v.sliders[1].label, "効果音");
  EXPECT_EQ(v.sliders[2].label, "ＢＧＭ");
  for (const auto& s : v.sliders) {
    EXPECT_TRUE(s.vertical);
    EXPECT_EQ(s.min, 0);
    EXPECT_EQ(s.max, 100);
    // The sliders show attenuation rather than volume: a voice volume of 70 shows as 30, so 100 on
    // a bar means volume 0.
    EXPECT_EQ(s.value, 100 - (&s == &v.sliders[0] ? sound_volumes(e).voice
                              : &s == &v.sliders[1] ? sound_volumes(e).effect : sound_volumes(e).music));
  }
}

// Volumes set through the dialog are what the script reads back.
TEST(SettingsDialogs, VolumeDialogChangesWhatTheScriptReads) {
  // The test is skipped rather than failed while getvoicevol is not in the command table.
  if (!find_command("getvoicevol")) GTEST_SKIP() << "the volume commands are not built yet";
  RunOptions o;
  // The three answered numbers are attenuations for voice, effects and music; the script reads
  // each one back as 100 minus it.
  o.input = "at 0 answer 30,40,50\nat 600 menu 40024\n";
  auto r = run_script(game_body("wait 700\ngetvoicevol %0\ngetsevol %1\ngetbgmvol %2"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // 70 = 100 - 30 and 60 = 100 - 40; the music value is 100 - 50.
  EXPECT_EQ(r.num(0), 70);
  EXPECT_EQ(r.num(1), 60);
  EXPECT_EQ(r.num(2), 50);
  // After delbgmvol the music bar stays where it is.
  auto d = run_script("*define\ndelbgmvol\ngame\n*start\nwait 700\ngetbgmvol %2\nend\n", o);
  ASSERT_TRUE(d.ok()) << describe(d);
  // The music volume stays 100 even though the same answers asked for an attenuation of 50.
  EXPECT_EQ(d.num(2), 100);
  platform::DialogView v = volume_dialog_view(*d.engine);
  // Besides being fixed, the music slider is shown disabled.
  EXPECT_FALSE(v.sliders[2].enabled);
  EXPECT_EQ(v.width, 140);
}

TEST(SettingsDialogs, CdDriveDialogStoresTheChoiceOnOk) {
  struct Case {
    std::string answers, before, after;
  } cases[] = {
      {"at 0 answer cancel\n", "/dev/srX", "/dev/srX"},
      {"at 0 answer デフォルト\n", "/dev/srX", ""},
      {"at 0 answer 1\n", "/dev/srX", "/dev/srX"},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.input = c.answers + "at 600 menu 40020\n";
    // The drive is set before the script starts, so each case begins from the same stored value.
    o.before_run = [&](Engine& e) { e.sound.cd_drive = c.before; };
    auto r = run_script(game_body("wait 700"), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    // Cancel keeps the drive, the default button empties it, and the answer 1 leaves it as it was.
    EXPECT_EQ(sound_cd_drive(*r.engine), c.after) << c.answers;
  }
}

// ---- Message boxes and input dialogs --------------------------------------------------------------

// A box or dialog opened before its answer is due takes it all the same, in order: without a window
// the game stands still until the input script's next answer comes.
TEST(MessageBoxes, BoxesAndDialogsTakeTheNextAnswerWheneverItIsQueued) {
  // The three answers go to yesnobox, okcancelbox and inputstr in that order, whatever their
  // times. In the third case the text "no" is the inputstr answer, not a box button.
  struct Case {
    std::string input;
    int32_t yes, ok;
    std::string text;
  } cases[] = {
      {"at 1000 answer no\nat 1001 answer cancel\nat 1002 answer xyz\n", 0, 0, "xyz"},
      {"at 0 answer no\nat 1500 answer ok\nat 1900 answer abc\n", 0, 1, "abc"},
      {"at 1000 answer yes\nat 1001 answer cancel\nat 1002 answer no\n", 1, 0, "no"},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.input = c.input;
    // The whole script is converted, so the prompts reach the boxes in the game's code page.
    auto r = run_script(game_body(sjis("yesnobox %1,\"問い\",\"題\"\nokcancelbox %2,\"問い\",\"題\"\n"
                                       "inputstr $3,\"名前\",10,0\n")),
                        o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(1), c.yes) << c.input;
    EXPECT_EQ(r.num(2), c.ok) << c.input;
    EXPECT_EQ(r.str(3), c.text) << c.input;
    // The game starts at 505 ms; the boxes take their answers without waiting for the answers' times.
    EXPECT_LT(r.engine->platform.now_ms(), 1000u) << c.input;
  }
}

TEST(MessageBoxes, APlainBoxTakesOnlyAnOkAnswer) {
  RunOptions o;
  // The first mesbox takes the ok. The second has no ok ahead of it and does not consume the no.
  o.input = "at 300 answer ok\nat 400 answer no\n";
  auto r = run_script(game_body(sjis("mesbox \"一\",\"題\"\nmesbox \"二\",\"題\"\nyesnobox %1,\"三\",\"題\"\n")), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(1), 0);  // the "no" was left for the question
  ASSERT_EQ(r.boxes().size(), 3u);
  // Each box is logged as its title in brackets followed by its text.
  EXPECT_EQ(r.boxes()[0], "[題] 一");
}

TEST(InputDialogs, AnswersAreCheckedAndTheDialogAsksAgain) {
  // Each case lists its answers in order. A refused answer shows one box, and the dialog asks
  // again with the next answer. An empty number gives 0, and out-of-range numbers are clamped to
  // the int32 limits: 99999999999 becomes 2147483647.
  struct Case {
    std::string command;
    std::vector<std::string> answers;
    std::string want;                 // $0 (string commands) or %0 as text
    std::vector<std::string> boxes;   // refusals shown
  } cases[] = {
      {"inputnum %0,\"n\"", {"1-2", "-12"}, "-12", {"[数値入力] 数値を入力してください。"}},
      {"inputnum %0,\"n\"", {"empty"}, "0", {}},
      {"inputnum %0,\"n\"", {"99999999999"}, "2147483647", {}},
      {"inputnum %0,\"n\"", {"-3000000000"}, "-2147483648", {}},
      {"inputstr $0,\"s\",4,0", {"abcde", "abcd"}, "abcd", {"[文字列入力] 文字列が長すぎます。"}},
      {"inputstr $0,\"s\",10,0", {"empty", "x"}, "x", {"[文字列入力] 文字列を入力してください。"}},
      {"inputstr $0,\"s\",10,1", {"ａb", "ａｂ"}, "ａｂ", {"[文字列入力] 全て全角文字で入力してください。"}},
      {"inputstr $0,\"s\",20,0", {"한국", "日本"}, "日本", {"[文字列入力] 入力できない文字が含まれています。"}},
      {"inputstr $0,\"s\",10,0", {"cancel", "ok"}, "", {"[文字列入力] 文字列を入力してください。"}},
      {"input $0,\"s\",\"デフォ\",10,0", {"cancel"}, "デフォ", {}},
      {"input $0,\"s\",\"abc\",10,0", {"xyz"}, "xyz", {}},
      {"input $0,\"s\",\"abc\",10,0,200,100,150,20", {}, "abc", {}},
  };
  for (const auto& c : cases) {
    RunOptions o;
    // All answers are due at 0, so each retry finds the next one waiting.
    for (const auto& a : c.answers) o.input += "at 0 answer " + a + "\n";
    auto r = run_script(sjis(game_body(c.command)), o);
    ASSERT_TRUE(r.ok()) << c.command << describe(r);
    // rfind at position 0 tests whether the command starts with inputnum. String results are
    // turned back to UTF-8 to compare with the literals.
    std::string got = c.command.rfind("inputnum", 0) == 0 ? std::to_string(r.num(0)) : r.engine->codepage.to_utf8(r.str(0));
    EXPECT_EQ(got, c.want) << c.command;
    std::vector<std::string> refusals;
    // Only the refusal boxes are kept, picked by their wording, so any other box a run shows does
    // not disturb the comparison.
    for (const auto& b : r.boxes())
      if (b.find("入力してください") != std::string::npos || b.find("長すぎ") != std::string::npos ||
          b.find("含まれて") != std::string::npos)
        refusals.push_back(b);
    EXPECT_EQ(refusals, c.boxes) << c.command;
  }
}

TEST(InputDialogs, TheLengthLimitCountsCellsInUtf8Games) {
  // 日本 fills four half-width cells: within a limit of 4 in every code page, though six bytes in UTF-8.
  for (int cp : {932, kUtf8CodePage}) {
    RunOptions o;
    o.codepage = cp;
    o.input = "at 0 answer 日本語\nat 0 answer 日本\n";
    const std::string script = game_body("inputstr $0,\"s\",4,0");
    // Only the code page 932 run needs the script converted; the UTF-8 game takes it as written.
    auto r = run_script(cp == 932 ? sjis(script) : script, o);
    ASSERT_TRUE(r.ok()) << cp << describe(r);
    EXPECT_EQ(r.engine->codepage.to_utf8(r.str(0)), "日本") << cp;
    // The three-character answer is refused exactly once in both code pages, and the two-character
    // one is taken.
    EXPECT_EQ(r.boxes(), std::vector<std::string>{"[文字列入力] 文字列が長すぎます。"}) << cp;
  }
}

TEST(InputDialogs, AnswersAreStoredInTheCodePage) {
  RunOptions o;
  o.input = "at 0 answer 日本語\n";
  auto r = run_script(sjis(game_body("inputstr $0,\"名前\",10,1\nlen %1,$0")), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(0), "\x93\xfa\x96\x7b\x8c\xea");  // Shift_JIS
  // len counts the six bytes stored, not the three characters.
  EXPECT_EQ(r.num(1), 6);
}

TEST(InputDialogs, LongAnswersAreCutAtACharacterBoundary) {
  auto r = run_script(game_body(""));
  Engine& e = *r.engine;
  // 256 bytes in all: 254 single-byte characters followed by one two-byte character.
  std::string bytes = std::string(254, 'a') + "\x93\xfa";
  // The cut leaves no half of the two-byte character behind, only the 254 single bytes.
  EXPECT_EQ(cut_to_bytes(e, bytes, kMaxAnswerBytes), std::string(254, 'a'));
  InputRequest req;
  // The length limit is far above the answer, so only the byte cap acts.
  req.max_len = 1000;
  InputCheck c = check_input_answer(e, req, std::string(300, 'b'));
  ASSERT_TRUE(c.accepted);
  // The answer is accepted yet cut to kMaxAnswerBytes: an over-long answer that the request's
  // limit allows is shortened, not refused.
  EXPECT_EQ(c.bytes.size(), kMaxAnswerBytes);
}

TEST(InputDialogs, WrongTargetsAreScriptErrors) {
  // yesnobox, okcancelbox, inputnum and chkdbg need a number variable, and the string inputs need
  // a string one. textfield reports under a different title and wording.
  struct Case {
    std::string command, title, message;
  } cases[] = {
      {"yesnobox $0,\"a\",\"b\"", "構文エラー", "yesnoboxの引数は数字変数です。"},
      {"okcancelbox $0,\"a\",\"b\"", "構文エラー", "okcancelboxの引数は数字変数です。"},
      {"input %0,\"a\",\"\",5,0", "構文エラー", "inputの第一引数は文字変数です。"},
      {"inputstr %0,\"a\",5,0", "構文エラー", "inputstrの第一引数は文字変数です。"},
      {"inputnum $0,\"a\"", "構文エラー", "inputnumの第一引数は数字変数です。"},
      {"textfield %0,0,0,10,10,8,8,0", "エラー", "textfield命令の第一引数は文字列変数です"},
      {"chkdbg $0", "構文エラー", "chkdbgの第一引数は数字変数です。"},
  };
  for (const auto& c : cases) {
    auto r = run_script(game_body(c.command));
    // A wrong target stops the run with a script error instead of storing anything.
    ASSERT_TRUE(r.error) << c.command;
    EXPECT_EQ(r.error->title, c.title) << c.command;
    EXPECT_EQ(r.error->message, c.message) << c.command;
  }
}

// ---- The screen edit field ------------------------------------------------------------------------

TEST(TextField, TypingThenEnterTabEscapeOrAClick) {
  // Enter and a click accept the field with result 0, and Tab with 1. Typed characters go after
  // the starting text. Escape empties the field, so a z typed after it is all that remains, and a
  // second Escape still ends with an empty string and 0.
  struct Case {
    std::string input;
    std::string want;
    int32_t ret;
  } cases[] = {
      {"at 600 char a\nat 610 char b\nat 620 key enter\n", "old" "ab", 0},
      {"at 600 char x\nat 620 key tab\n", "oldx", 1},
      {"at 600 key escape\nat 610 char z\nat 620 click\n", "z", 0},
      {"at 600 key escape\nat 610 key escape\n", "", 0},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.input = c.input;
    // $0 starts as "old", which the field opens with.
    auto r = run_script(game_body("mov $0,\"old\"\ntextfield $0,10,10,200,40,16,16,0\ngetret %1"), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.str(0), c.want) << c.input;
    EXPECT_EQ(r.num(1), c.ret) << c.input;
    // Every way of ending leaves the field closed.
    EXPECT_FALSE(r.engine->platform.text_field_open());
  }
}

TEST(TextField, FullWidthRuleAsksAgain) {
  RunOptions o;
  // The half-width a is refused on Enter. Escape then empties the field, and the next Enter
  // accepts the empty text.
  o.input = "at 600 char a\nat 610 key enter\nat 620 key escape\nat 630 key enter\n";
  o.before_run = [](Engine&) {};
  auto r = run_script(game_body("textfield $0,0,0,100,20,16,16,1"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // The refusal uses the same box as inputstr's full-width rule.
  EXPECT_EQ(r.boxes().at(0), "[文字列入力] 全て全角文字で入力してください。");
  EXPECT_EQ(r.str(0), "");  // emptied with Escape, then accepted
}

}  // namespace
}  // namespace kv::test
