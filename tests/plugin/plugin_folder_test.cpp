// Plug-ins the game folder does not hold are looked for in the plug-in folder (--plugin-dir or
// KALVORET_PLUGIN_DIR), by file name; the game folder's own copy comes first.
#include <gtest/gtest.h>

#include "plugin/plugin_fixture.h"

namespace kv::test {
namespace {

TEST(PluginFolder, FoundByNameAfterTheGameFolder) {
  TempDir plugins;
  plugins.write("dice.so", sample_plugin("dice"));
  plugins.write("probe.so", fixture_plugin("probe"));
  TempDir empty_plugins;
  struct Case {
    const char* what;
    std::string library;                         // as the script names it
    std::map<std::string, std::string> in_game;  // the game folder's own plug-ins
    const TempDir* folder;                       // the plug-in folder
    int ret;                                     // getret after exec_dll; -1: the library is refused
  } cases[] = {
      {"only in the plug-in folder", "dice.dll/4", {}, &plugins, 4},
      {"upper case and a folder in the name", "sub\\DICE.DLL/3", {}, &plugins, 3},
      {"the game folder's copy comes first", "dice.dll/4", {{"dice.so", fixture_plugin("probe")}}, &plugins, 42},
      {"in neither folder", "dice.dll/4", {}, &empty_plugins, -1},
      {"a name leaving the game folder", "..\\dice.dll/4", {}, &plugins, -1},
  };
  for (const Case& c : cases) {
    PluginGame game(game_body("exec_dll \"" + c.library + "\"\ngetret %0"), c.in_game);
    RunOptions o;
    o.before_run = [&](Engine& e) { e.options.plugin_dir = c.folder->path(); };
    auto r = game.run(o);
    if (c.ret < 0) {
      ASSERT_TRUE(r.error) << c.what;
      EXPECT_EQ(r.error->message, "exec_dllへのDLL指定が不正です") << c.what;
    } else {
      ASSERT_TRUE(r.ok()) << c.what << ": " << describe(r);
      EXPECT_EQ(r.num(0), c.ret) << c.what;
    }
  }
}

}  // namespace
}  // namespace kv::test
