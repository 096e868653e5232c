// Command plug-ins run by exec_dll, and the exported functions they call.
#include <gtest/gtest.h>

#include <fstream>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "graphics/graphics_fixture.h"
#include "plugin/plugin_fixture.h"

namespace kv::test {
namespace {

TEST(ExecDll, DiceDrawsAndReturnsItsValue) {
  PluginGame game(game_body("resettimer\nexec_dll \"dice.dll/5\"\ngettimer %1\ngetret %0\ngetret $0"),
                  {{"dice.so", sample_plugin("dice")}});
  auto r = game.run();
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 5);
  EXPECT_EQ(r.str(0), "you rolled 5");
  EXPECT_GE(r.num(1), 1000);  // it shows the die for a second of engine time
  EXPECT_LT(r.num(1), 1100);
  // The die is on the display surface: its face in the centre, a pip where five has one.
  const Surface& d = r.engine->graphics.display;
  EXPECT_EQ(pixel(d, 320, 240), (Bgr{20, 20, 20}));  // the middle pip
  EXPECT_EQ(pixel(d, 320, 290), (Bgr{245, 250, 250}));
  EXPECT_EQ(pixel(d, 5, 5), (Bgr{0, 0, 0}));
}

TEST(ExecDll, OptionsAndTheReturnValue) {
  struct Case {
    const char* arg;
    const char* ret;
  };
  // The option string is everything after the first '/', spaces included; "" without one.
  const Case cases[] = {{"probe.dll", "[]"}, {"probe.dll/a b/c ", "[a b/c ]"}, {"PROBE.DLL/x", "[x]"}};
  for (const Case& c : cases) {
    PluginGame game(game_body(std::string("exec_dll \"") + c.arg + "\"\ngetret %0\ngetret $0"),
                    {{"probe.so", fixture_plugin("probe")}});
    ProbeLog log(game.dir.path() + "/probe.so");
    auto r = game.run();
    ASSERT_TRUE(r.ok()) << c.arg << ": " << describe(r);
    EXPECT_EQ(r.num(0), 42);
    EXPECT_EQ(r.str(0), c.ret);
    // The instance and window handles are passed, the window as KalvGetWindow gives it.
    EXPECT_EQ(log.text().substr(log.text().size() - 2), ":1");
  }
}

TEST(ExecDll, RefusedLibrariesGiveTheError) {
  // Missing, without KalvPlugInMain, built for another interface version, or declaring none.
  for (const char* name : {"missing.dll", "snow.dll", "probe_v2.dll", "probe_newer.dll", "probe_noversion.dll",
                           "notelf.dll", "/etc/passwd"}) {
    PluginGame game(game_body(std::string("exec_dll \"") + name + "\""),
                    {{"snow.so", sample_plugin("snow")},
                     {"probe_v2.so", fixture_plugin("probe_v2")},
                     {"probe_newer.so", fixture_plugin("probe_newer")},
                     {"probe_noversion.so", fixture_plugin("probe_noversion")},
                     {"notelf.dll", "MZ\x90 a Windows library"}});
    auto r = game.run();
    ASSERT_TRUE(r.error) << name;
    EXPECT_EQ(r.error->title, "エラー");
    EXPECT_EQ(r.error->message, "exec_dllへのDLL指定が不正です") << name;
  }
}

TEST(ExecDll, APluginThatRunsUntilTheEngineStopsIt) {
  // The run's end arrives while the plug-in pumps messages: it sees the quit and returns, and the
  // engine then ends normally.
  PluginGame game(game_body("exec_dll \"probe.dll/spin\"\nmov %5,1"), {{"probe.so", fixture_plugin("probe")}});
  ProbeLog log(game.dir.path() + "/probe.so");
  RunOptions o;
  o.exit_after_ms = 3000;
  auto r = game.run(o);
  EXPECT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(5), 0);
  EXPECT_NE(log.text().find("spun"), std::string::npos);
  EXPECT_GE(r.engine->platform.now_ms(), 3000u);
}

TEST(ExecDllDeathTest, ACrashingPluginIsNamed) {
  PluginGame game(game_body("exec_dll \"probe.dll/crash\""), {{"probe.so", fixture_plugin("probe")}});
  EXPECT_DEATH(game.run(), "kalvoret: plug-in probe.dll crashed");
}

TEST(ExecDll, ExportedFunctions) {
  Surface pal;
  pal.create_blank(4, 2, 8);
  pal.palette.assign(256, 0);
  pal.palette[0] = 0x123456;
  std::map<std::string, std::string> files = {
      {"probe.so", fixture_plugin("probe")},
      {"pic24.bmp", encode_bmp(solid(6, 5, {1, 2, 3}))},
      {"pic8.bmp", encode_bmp(pal)},
      {"sp.bmp", encode_bmp(solid(30, 10, {9, 8, 7}))},
  };
  // With noloaderror a picture AllocDIB cannot find gives zeros; without it, the load error.
  PluginGame game("*define\ngame\n*start\nnoloaderror\nfont \"Probe Face\"\nlsp 3,\":c/3,0,0;sp.bmp\",0,0\n"
                  "exec_dll \"probe.dll/exports\"\ngetret $0\n"
                  "exec_dll \"probe.dll/blt\"\ngetret $1\n"
                  "exec_dll \"probe.dll/drawsp:3,-5,300,0,0\"\nend\n",
                  files);
  RunOptions o;
  o.exit_after_ms = 60000;
  auto r = game.run(o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(0),
            "size=640x480 face=Probe Face index=77 sprite=10,10,3 empty=0,0,0 dib=1:6x5:0:030201 "
            "pal=1:4x2:256:123456 missing=0:0,0,0,(nil)");
  EXPECT_EQ(r.str(1), "070809");  // sprite 3's top-left pixel copied into the plug-in's own DC
  // DrawSP with cell -5 draws cell 0, keeps it and clamps the alpha.
  EXPECT_EQ(r.engine->graphics.sprites[3].surface.current_cell, 0);
  EXPECT_EQ(r.engine->graphics.sprites[3].surface.alpha, 255);

  PluginGame strict(game_body("exec_dll \"probe.dll/exports\""), files);
  auto s = strict.run();
  ASSERT_TRUE(s.error);
  EXPECT_EQ(s.error->message, "ファイルnothere.bmpを開けません。");
}

TEST(ExecDll, FontTypeGivesTheFacesPlaceInTheFontList) {
  // The font list is the installed faces the font menu shows; set here so the test does not
  // depend on the fonts of the machine. A face outside it leaves the index as the plug-in set it.
  struct Case {
    const char* face;
    const char* expected;
  };
  for (const Case& c : {Case{"Second Face", "face=Second Face index=1 "}, Case{"First Face", "face=First Face index=0 "},
                        Case{"Elsewhere", "face=Elsewhere index=77 "}}) {
    PluginGame game(std::string("*define\ngame\n*start\nnoloaderror\nfont \"") + c.face +
                        "\"\nwait 1\nexec_dll \"probe.dll/exports\"\ngetret $0\nend\n",
                    {{"probe.so", fixture_plugin("probe")}});
    RunOptions o;
    o.before_run = [](Engine& e) {
      // Set during the script's wait, after the menu was filled with the machine's faces.
      e.platform.set_poll_probe([&e](uint32_t) { e.app.menu_bar.fonts = {"First Face", "Second Face"}; });
    };
    auto r = game.run(o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_NE(r.str(0).find(c.expected), std::string::npos) << r.str(0);
  }
}

TEST(ExecDll, KvaGetFileGivesTheBodyRelativeOffset) {
  auto arc = build_archive({{"a.txt", 0, "first"}, {"dir\\b.txt", 0, "second entry"}}, 1);
  ASSERT_TRUE(arc);
  PluginGame game("*define\nkv2\ngame\n*start\nexec_dll \"probe.dll/kva:dir\\b.txt\"\ngetret %0\ngetret $0\n"
                  "exec_dll \"probe.dll/kva:none.txt\"\ngetret %1\nend\n",
                  {{"probe.so", fixture_plugin("probe")}, {"arc.kva", *arc}});
  auto r = game.run();
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 1);
  EXPECT_EQ(r.num(1), 0);
  // "arc.kva:OFFSET:SIZE": the entry's bytes start one byte (the kv2 prefix) past the offset.
  const std::string& ret = r.str(0);
  ASSERT_EQ(ret.rfind("arc.kva:", 0), 0u) << ret;
  const int offset = std::stoi(ret.substr(8));
  EXPECT_EQ(ret.substr(ret.rfind(':') + 1), "12");
  EXPECT_EQ(arc->substr(size_t(offset) + 1, 12), "second entry");
}

TEST(ExecDll, ResultOneRepaintsTheWindowFromTheDisplay) {
  // The plug-in fills the display; a result of 1 shows it, 0 leaves the window as it was.
  for (const bool repaint : {true, false}) {
    PluginGame game(game_body(std::string("exec_dll \"probe.dll/fill:200,100,50") + (repaint ? "" : ",1") + "\""),
                    {{"probe.so", fixture_plugin("probe")}});
    auto r = game.run();
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(pixel(r.engine->graphics.display, 10, 10), (Bgr{50, 100, 200}));
    EXPECT_EQ(pixel(r.engine->graphics.window, 10, 10), repaint ? (Bgr{50, 100, 200}) : (Bgr{0, 0, 0}));
  }
}

}  // namespace
}  // namespace kv::test
