// `;gameid NAME` among the script's first comment lines names the game, and with it the player's
// save folder under the data home.
#include <gtest/gtest.h>

#include "persist/save_paths.h"
#include "script/loader.h"
#include "support/harness.h"
#include "support/scoped_env.h"

namespace kv::test {
namespace {

TEST(GameId, ReadFromTheFirstCommentLinesOnly) {
  struct Case {
    const char* script;
    const char* id;
  } cases[] = {
      {";mode800\r\n;gameid  Moon Letters \r\n*define\ngame\n*start\nend\n", "Moon Letters"},
      {";gameid\tsolo\n*define\ngame\n*start\nend\n", "solo"},
      {"*define\n;gameid late\ngame\n*start\nend\n", ""},
      {";gameidx nope\n*define\ngame\n*start\nend\n", ""},
  };
  for (const Case& c : cases) {
    RunOptions o;
    std::string seen;
    o.before_run = [&](Engine& e) { seen = peek_game_id(e); };
    RunResult r = run_script(c.script, o);
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(seen, c.id) << c.script;
    EXPECT_EQ(r.engine->script.game_id, c.id) << c.script;
  }
}

TEST(GameId, NamesTheDataHomeFolder) {
  TempDir home;
  ScopedEnv data_home("XDG_DATA_HOME", home.path());
  EXPECT_EQ(data_home_folder("/games/moon", "Moon Letters"), home.path() + "/kalvoret/Moon Letters/");
  EXPECT_EQ(data_home_folder("/games/moon", "a/../b"), home.path() + "/kalvoret/a_.._b/");
  EXPECT_EQ(data_home_folder("/games/moon", ".."), home.path() + "/kalvoret/_/");
  // Without an id the folder name and a hash of the path keep two games apart.
  std::string plain = data_home_folder("/games/moon");
  EXPECT_EQ(plain.rfind(home.path() + "/kalvoret/moon-", 0), 0u) << plain;
  EXPECT_NE(plain, data_home_folder("/other/moon"));
}

}  // namespace
}  // namespace kv::test
