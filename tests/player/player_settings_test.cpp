// The player's settings file: read over the defaults, bad lines skipped, written back whole.
#include <gtest/gtest.h>

#include "archive/file_resolver.h"
#include "player/player_settings.h"
#include "support/harness.h"

namespace kv::test {
namespace {

using platform::PadAction;
using platform::PadButton;

// Lines that are commented out, lack an equals sign or carry an unknown value leave the default,
// so those cases expect the default value.
TEST(PlayerSettings, LinesChangeOnlyWhatTheyNameAndBadOnesAreSkipped) {
  struct Case {
    std::string text;
    // Pointer to the bool member the case checks, read back as s.*c.field.
    bool PlayerSettings::*field;
    bool expected;
  } cases[] = {
      {"quick_save = off", &PlayerSettings::quick_save, false},
      {"  rollback=no  \r", &PlayerSettings::rollback, false},
      {"speech = on", &PlayerSettings::speech, true},
      {"speech = maybe", &PlayerSettings::speech, false},
      {"# indicators = off", &PlayerSettings::indicators, true},
      {"indicators off", &PlayerSettings::indicators, true},
  };
  for (const Case& c : cases) {
    // Fresh defaults per case, so one case's line cannot carry into the next.
    PlayerSettings s = default_player_settings();
    parse_player_settings(c.text, s);
    EXPECT_EQ(s.*c.field, c.expected) << c.text;
  }
}

TEST(PlayerSettings, PadMappingAndPagesAreReadAndWrittenBack) {
  PlayerSettings s = default_player_settings();
  EXPECT_EQ(s.pad[size_t(PadButton::LeftShoulder)], PadAction::Rollback);
  // The unknown action for pad.a and the unknown button name are skipped, and the later
  // rollback_pages of 0 does not replace 20.
  parse_player_settings("pad.x = automode\npad.a = nonsense\npad.nobutton = click\nrollback_pages = 20\n"
                        "rollback_pages = 0\n",
                        s);
  EXPECT_EQ(s.pad[size_t(PadButton::X)], PadAction::AutoMode);
  EXPECT_EQ(s.pad[size_t(PadButton::A)], PadAction::Click);
  EXPECT_EQ(s.rollback_pages, 20);
  PlayerSettings back = default_player_settings();
  // The formatted text, parsed over fresh defaults, must give back the same mapping and page
  // count.
  parse_player_settings(format_player_settings(s), back);
  EXPECT_EQ(back.pad, s.pad);
  EXPECT_EQ(back.rollback_pages, 20);
}

TEST(PlayerSettings, AMissingFileIsWrittenWithEverySetting) {
  TempDir d;
  // The kalvoret folder does not exist yet, so load has to create it before writing the defaults.
  const std::string path = d.path() + "/kalvoret/player.ini";
  PlayerSettings s = default_player_settings();
  ASSERT_TRUE(load_player_settings(s, path));
  auto text = read_whole_file(path);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("pad.leftshoulder = rollback"), std::string::npos);
  // A file that is now present is read rather than rewritten, so its one line turns screenshots
  // off.
  TempDir::write_at(path, "screenshot = off\n");
  ASSERT_TRUE(load_player_settings(s, path));
  EXPECT_FALSE(s.screenshot);
}

}  // namespace
}  // namespace kv::test
