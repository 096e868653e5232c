// The engine's lifecycle as a whole: a re-initialisation pass puts every subsystem's definition-time
// settings back to their defaults, and a game start every subsystem's per-game state.
#include <gtest/gtest.h>

#include "graphics/bmp_file.h"
#include "graphics/graphics_fixture.h"
#include "support/harness.h"

namespace kv::test {
namespace {

TEST(Lifecycle, DefineresetRestoresTheDefaultsOfEverySubsystem) {
  // The first script sets something in each subsystem's definition block and restarts it; before
  // the second pass loads the script (while the first one waits), 0.txt is replaced by one whose define block sets nothing, so
  // whatever is still set afterwards was not reset.
  const std::string first =
      "*define\n"
      "numalias face,3\n"           // script: aliases
      "transmode copy\n"            // archive: default transparency of pictures
      "clickstr \"。\",1\n"         // text: click characters
      "selectcolor #112233,#445566\n"  // selection colours
      "rmenu \"セーブ\",save\n"     // player menus: right-click items
      "maxkaisoupage 3\n"           // lookback page count
      "lookbackcolor #010203\n"
      "setlayer 4,100,\"none.dll/x\"\n"  // plug-in layers
      "resetmenu\n"                 // the script's own menu
      "debuglog 1\n"                // debug logging
      "game\n*start\nwait 1\ndefinereset\n";
  const std::string second = "*define\ngame\n*start\nend\n";
  RunOptions o;
  replace_script_while_running(o, second);
  auto r = run_script(first, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  ASSERT_NE(r.engine->script.buffer.find("*start\nend"), std::string::npos) << "the second script was not read";
  const Engine& e = *r.engine;
  EXPECT_TRUE(e.vars.num_aliases.empty());
  EXPECT_EQ(e.images.default_trans_mode, 0);
  EXPECT_TRUE(e.text.clickstr.empty());
  EXPECT_EQ(e.text.select.over_colour, 0xFFFFFF);
  EXPECT_EQ(e.text.select.normal_colour, 0xAAAAAA);
  EXPECT_TRUE(e.menus.rmenu.items.empty());
  EXPECT_EQ(e.text.lookback.max_pages, 16);
  EXPECT_EQ(e.menus.lookback.b, 64);
  EXPECT_TRUE(e.plugin.layers[4].library.empty());
  EXPECT_FALSE(e.app.menu_bar.custom);
  EXPECT_EQ(e.debug.log_flag, 0);
}

TEST(Lifecycle, ResetRestartsEveryPerGameState) {
  // %200 is a global variable: it survives the game start and tells the second run of *start apart.
  RunOptions o;
  o.files["sp.bmp"] = encode_bmp(solid(8, 8, {1, 2, 3}));
  auto r = run_script(
      "*define\ngame\n*start\n"
      "if %200 == 1 goto *again\n"
      "mov %200,1\n"
      "lsp 5,\"sp.bmp\",10,20\n"          // graphics: a sprite
      "setwindow 10,10,20,5,20,20,0,2,10,1,1,#ffffff,0,0,639,479\n"  // text window
      "rmode 0\n"                         // right-click menu off
      "reset\n"
      "*again\nend\n",
      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const Engine& e = *r.engine;
  EXPECT_EQ(r.num(200), 1);
  EXPECT_FALSE(e.graphics.sprites[5].defined());
  EXPECT_EQ(e.text.win.origin_x, 21);
  EXPECT_EQ(e.text.win.columns, 23);
  EXPECT_TRUE(e.menus.rmenu.enabled);
}

}  // namespace
}  // namespace kv::test
