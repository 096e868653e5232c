// Self-voicing: the page is read into the mixer (heard in --audio-out) and a click cuts it; options
// are read as they are highlighted; the voice follows the text's language.
#include <gtest/gtest.h>

#include "player/speech.h"
#include "sound/sound_fixtures.h"

namespace kv::test {
namespace {

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }

TEST(Speech, LanguageFollowsCodePageAndText) {
  struct Case {
    int codepage;
    std::string utf8, language;
  } cases[] = {
      {932, "Hello there", "en"}, {932, "こんにちは", "ja"}, {936, "你好", "cmn"},
      {65001, "かな", "ja"},      {65001, "你好", "cmn"},   {936, "OK", "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(speech_language(c.codepage, c.utf8), c.language) << c.utf8;
}

TEST(Speech, SynthesisGivesSoundForEachLanguage) {
  for (const char* lang : {"en", "ja", "cmn"}) {
    int rate = 0;
    std::vector<int16_t> pcm = synthesise(std::string(lang) == "en" ? "Good morning" : "你好", lang, &rate);
    EXPECT_GT(rate, 8000) << lang;
    EXPECT_GT(pcm.size(), size_t(rate / 10)) << lang;
  }
}

TEST(Speech, ThePageIsHeardAndAClickCutsIt) {
  // A long English page (a backquote line); the click at 2000 ends the wait and the speech.
  const std::string page = "`The quick brown fox jumps over the lazy dog, again and again and again.\\\n";
  RunOptions o;
  o.input = at(2000, "click");
  o.exit_after_ms = 4000;
  o.before_run = [](Engine& e) { e.player.settings.speech = true; };
  SoundRun on = run_sound_script("textspeed 0\n" + page + "wait 1500\n", o);
  ASSERT_TRUE(on.result.ok()) << describe(on.result);
  EXPECT_GT(on.heard.rms(700, 1900), 0.01);
  EXPECT_LT(on.heard.rms(2100, 3400), 0.001);
  // Off (the default): silence.
  o.before_run = nullptr;
  SoundRun off = run_sound_script("textspeed 0\n" + page + "wait 1500\n", o);
  ASSERT_TRUE(off.result.ok()) << describe(off.result);
  EXPECT_LT(off.heard.rms(700, 1900), 0.001);
}

TEST(Speech, KeyVTurnsItOnAndOptionsAreReadWhenHighlighted) {
  RunOptions o;
  o.input = at(1000, "key v") + at(1100, "click") + at(1500, "key down") + at(3000, "key enter");
  o.exit_after_ms = 4000;
  SoundRun r = run_sound_script("textspeed 0\n`Hi@\nselect \"Take the left road\",*a,\"Right\",*a\n*a\n", o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  EXPECT_TRUE(r.result.engine->player.settings.speech);
  EXPECT_LT(r.heard.rms(1150, 1450), 0.001);  // nothing highlighted yet
  EXPECT_GT(r.heard.rms(1550, 2200), 0.01);   // the first option
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// What the engine shows outside the page: a script's message box, the save screen's slot lines as
// the pointer highlights them, and the menu bar's item that turns speech on.
TEST(Speech, BoxesSaveSlotsAndTheMenuItemAreHeard) {
  struct Case {
    const char* what;
    std::string body, input;
    bool speech_on;
    int quiet_from, quiet_to, heard_from, heard_to;
  } cases[] = {
      {"message box", "wait 500\nmesbox \"The quick brown fox jumps over the lazy dog\",\"Note\"\nwait 3000\n", "", true,
       100, 450, 600, 1500},
      {"save slot", "wait 100\nsystemcall save\nwait 3000\n",
       at(1000, "move " + std::to_string(320 - 34 * 26 / 4 + 10) + " " + std::to_string(240 - 3 * 28 + 6)) +
           at(3500, "key escape"),
       true, 200, 950, 1100, 2000},
      {"menu item", "wait 500\nmesbox \"The quick brown fox jumps over the lazy dog\",\"Note\"\nwait 3000\n",
       at(100, "menu " + std::to_string(kSpeechCommand)), false, 150, 450, 600, 1500},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.input = c.input;
    o.exit_after_ms = 4000;
    if (c.speech_on) o.before_run = [](Engine& e) { e.player.settings.speech = true; };
    SoundRun r = run_sound_script(c.body, o);
    ASSERT_TRUE(r.result.ok()) << c.what << ": " << describe(r.result);
    EXPECT_LT(r.heard.rms(c.quiet_from, c.quiet_to), 0.001) << c.what;
    EXPECT_GT(r.heard.rms(c.heard_from, c.heard_to), 0.01) << c.what;
  }
}

}  // namespace
}  // namespace kv::test
