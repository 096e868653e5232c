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
