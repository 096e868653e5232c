// Layer plug-ins: the snow sample draws at its sprite's place in the layer order, moves with the
// animation tick and follows layermessage; the probe shows when the engine calls each entry point.
#include <gtest/gtest.h>

#include "graphics/compositor.h"
#include "graphics/scene.h"
#include "graphics/graphics_fixture.h"
#include "plugin/plugin.h"
#include "plugin/plugin_fixture.h"
#include "plugin/plugin_ops.h"

namespace kv::test {
namespace {

int count_colour(const Surface& s, Bgr c, const Rect& r) {
  int n = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) n += pixel(s, x, y) == c;
  return n;
}

const Rect kScreen{0, 0, 639, 479};
const Rect kPicture{100, 100, 299, 299};  // where "a.bmp" lies (200 x 200 at 100, 100)
constexpr Bgr kRed{0, 0, 255}, kGreen{0, 255, 0}, kPictureColour{10, 20, 30};

std::map<std::string, std::string> snow_files() {
  return {{"snow.so", sample_plugin("snow")}, {"a.bmp", encode_bmp(solid(200, 200, kPictureColour))}};
}

TEST(LayerPlugin, SnowDrawsAtItsSpritesPlaceInTheOrder) {
  // Sprites are drawn from 999 down to 0: a layer behind the picture is covered by it, a layer in
  // front of it snows on it.
  struct Case {
    int layer_sprite;
    bool flakes_on_picture;
  };
  for (const Case c : {Case{10, false}, Case{3, true}}) {
    PluginGame game(
        "*define\nsetlayer 0,40,\"snow.dll/count=600 seed=7 color=#ff0000\"\ngame\n*start\n"
        "lsp 5,\":c;a.bmp\",100,100\n"
        "lsp " + std::to_string(c.layer_sprite) + ",\"*0\"\nprint 1\nend\n",
        snow_files());
    auto r = game.run();
    ASSERT_TRUE(r.ok()) << describe(r);
    const Surface& d = r.engine->graphics.display;
    EXPECT_GT(count_colour(d, kRed, kScreen), 300) << c.layer_sprite;
    EXPECT_EQ(count_colour(d, kRed, kPicture) > 0, c.flakes_on_picture) << c.layer_sprite;
    EXPECT_GT(count_colour(d, kPictureColour, kPicture), 30000) << c.layer_sprite;
  }
}

TEST(LayerPlugin, SnowMovesWithTheTickAndFollowsLayermessage) {
  auto r = idle_with(snow_files());
  Engine& e = *r.engine;
  set_layer(e, 0, 40, "snow.dll/count=200 seed=3 color=#ff0000");
  initialize_layers(e);
  Sprite& s = e.graphics.sprites[10];
  s.spec = "*0";
  s.surface.create_blank(1, 1);
  s.visible = 1;
  compose(e, nullptr);
  const std::vector<uint8_t> first = e.graphics.compose.pixels;
  ASSERT_GT(count_colour(e.graphics.compose, kRed, kScreen), 100);

  // Within the interval the tick does not call the layer; past it the flakes fall and the screen
  // is shown again.
  e.graphics.display.fill_all(0);
  e.platform.sleep_ms(10);
  e.plugin.layers[0].last_timer_ms = e.platform.now_ms();
  e.platform.sleep_ms(40);
  animation_tick(e);
  EXPECT_EQ(e.graphics.compose.pixels, first);
  e.platform.sleep_ms(1);
  animation_tick(e);
  EXPECT_NE(e.graphics.compose.pixels, first);
  EXPECT_EQ(e.graphics.display.pixels, e.graphics.compose.pixels);  // shown with effect 1

  // A message changes the colour and the count, and answers through getret's value.
  layer_message(e, 0, "color=#00ff00 count=50");
  EXPECT_EQ(e.script.result_value, 50);
  EXPECT_EQ(e.text.ret_string, "50 flakes");
  compose(e, nullptr);
  EXPECT_EQ(count_colour(e.graphics.compose, kRed, kScreen), 0);
  EXPECT_GT(count_colour(e.graphics.compose, kGreen, kScreen), 20);
  layer_message(e, 0, "count=0");
  compose(e, nullptr);
  EXPECT_EQ(count_colour(e.graphics.compose, kGreen, kScreen), 0);
  finish(e);
}

TEST(LayerPlugin, EntryPointsAreCalledInTheirOrder) {
  // Initialize at the end of the definition block with the options, layers in number order; Draw
  // with the composed area's exclusive right and bottom; Finalize at the end, also after an error.
  struct Case {
    std::string body;
    bool error;
  };
  const Case cases[] = {{"lsp 7,\"*2\"\nprint 1\nlayermessage 2,\"hi there\"\n", false},
                        {"lsp 7,\"*2\"\nprint 1\nlayermessage 2,\"hi there\"\nundefined_command\n", true}};
  for (const Case& c : cases) {
    PluginGame game("*define\nsetlayer 2,0,\"probe.dll/second\"\nsetlayer 1,0,\"probe.dll/first\"\ngame\n*start\n" +
                        c.body + "end\n",
                    {{"probe.so", fixture_plugin("probe")}});
    ProbeLog log(game.dir.path() + "/probe.so");
    auto r = game.run();
    EXPECT_EQ(bool(r.error), c.error) << describe(r);
    EXPECT_EQ(log.text(), "init:first|init:second|draw:0,0,640,480|message:hi there|fin|fin");
    if (!c.error) {
      EXPECT_EQ(r.engine->script.result_value, 8);
      EXPECT_EQ(r.engine->text.ret_string, "got hi there");
    }
  }
}

TEST(LayerPlugin, TimerRunsForVisibleLayerSpritesOnly) {
  auto r = idle_with({{"probe.so", fixture_plugin("probe")}});
  Engine& e = *r.engine;
  ProbeLog log(r.dir->path() + "/probe.so");
  set_layer(e, 4, 100, "probe.dll/timer=0");
  set_layer(e, 5, 0, "probe.dll");  // no interval: no timer
  initialize_layers(e);
  log.clear();
  Sprite& s = e.graphics.sprites[1];
  s.spec = "*4";
  s.surface.create_blank(1, 1);
  e.graphics.sprites[2] = s;
  e.graphics.sprites[2].spec = "*5";
  e.plugin.layers[4].last_timer_ms = e.platform.now_ms();
  const uint32_t t0 = e.platform.now_ms();
  e.platform.sleep_ms(200);
  animation_tick(e);  // hidden: no call
  s.visible = e.graphics.sprites[2].visible = 1;
  animation_tick(e);  // 200 ms > 100: called; it returns 0, so nothing is redrawn
  animation_tick(e);  // no time has passed
  EXPECT_EQ(log.text(), "timer:" + std::to_string(t0 + 200));
  finish(e);
}

TEST(LayerPlugin, Errors) {
  struct Case {
    const char* body;
    const char* message;  // "" when no error is expected
  };
  const Case cases[] = {
      {"setlayer 32,0,\"probe.dll\"", "レイヤ番号が不正です"},
      {"setlayer -1,0,\"probe.dll\"", "レイヤ番号が不正です"},
      {"layermessage 3,\"x\"", "そのレイヤにはメッセージ関数がありません。"},
      {"layermessage 40,\"x\"", "そのレイヤにはメッセージ関数がありません。"},
      // A library that cannot be used leaves the layer without entry points: no error, no drawing.
      {"setlayer 3,10,\"missing.dll\"\nlsp 3,\"*3\"\nprint 1", ""},
      {"setlayer 3,10,\"probe_v2.dll\"\nlayermessage 3,\"x\"", "そのレイヤにはメッセージ関数がありません。"},
  };
  for (const Case& c : cases) {
    PluginGame game(game_body(c.body), {{"probe.so", fixture_plugin("probe")}, {"probe_v2.so", fixture_plugin("probe_v2")}});
    auto r = game.run();
    if (!*c.message) {
      EXPECT_TRUE(r.ok()) << c.body << ": " << describe(r);
      continue;
    }
    ASSERT_TRUE(r.error) << c.body;
    EXPECT_EQ(r.error->title, "エラー");
    EXPECT_EQ(r.error->message, c.message) << c.body;
  }
}

TEST(LayerPlugin, LibrariesComeFromTheGameFolderOnly) {
  // A probe beside the game folder is not reachable by a relative or an absolute name.
  TempDir outside;
  outside.write("probe.so", fixture_plugin("probe"));
  const std::string absolute = outside.path() + "/probe.so";
  // A relative name outside the folder is not loaded: messages to the layer are ignored with a note.
  for (const std::string& name : std::vector<std::string>{"../probe.dll", "..\\probe.dll"}) {
    outside.write("game/0.txt", game_body("setlayer 3,10,\"" + name + "\"\nlayermessage 3,\"x\""));
    testing::internal::CaptureStderr();
    auto r = run_game(outside.path() + "/game");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.ok()) << name << ": " << describe(r);
    EXPECT_NE(err.find("layermessage to layer 3 ignored"), std::string::npos) << name << ": " << err;
  }
  // An absolute name is refused: the layer has no entry points.
  outside.write("game/0.txt", game_body("setlayer 3,10,\"" + absolute + "\"\nlayermessage 3,\"x\""));
  auto refused = run_game(outside.path() + "/game");
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->message, "そのレイヤにはメッセージ関数がありません。");
  // Inside the game folder, a sub-folder is fine.
  outside.write("game/plugins/probe.so", fixture_plugin("probe"));
  outside.write("game/0.txt", game_body("setlayer 3,10,\"plugins\\probe.dll\"\nlayermessage 3,\"x\""));
  auto r = run_game(outside.path() + "/game");
  EXPECT_TRUE(r.ok()) << describe(r);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST(LayerPlugin, ALoadedGameBringsItsLayerSpritesBack) {
  // Sprite 3 shows layer 1 when the game is saved; it is cleared, then the save is loaded. The
  // layer sprite must be there again as `lsp` made it (a 1 x 1 placeholder the probe's GetSpriteData
  // sees), drawn by the layer when the loaded screen is shown.
  PluginGame game("*define\nsetlayer 1,0,\"probe.dll/first\"\ngame\n*start\nnoloaderror\n"
                  "lsp 3,\"*1\",0,0,128\nprint 1\nあ\\\n"
                  "if %200 == 1 goto *loaded\n"
                  "mov %200,1\nsavegame 1\ncsp 3\nprint 1\nlayermessage 1,\"load\"\nloadgame 1\n"
                  "*loaded\nexec_dll \"probe.dll/exports\"\ngetret $0\nend\n",
                  {{"probe.so", fixture_plugin("probe")}});
  ProbeLog log(game.dir.path() + "/probe.so");
  RunOptions o;
  o.autoclick_ms = 200;
  auto r = game.run(o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_NE(r.str(0).find(" sprite=1,1,1 "), std::string::npos) << r.str(0);
  const Sprite& s = r.engine->graphics.sprites[3];
  EXPECT_EQ(s.spec, "*1");
  EXPECT_EQ(s.visible, 1);
  // The loaded screen is composed with the layer in it.
  const std::string text = log.text();
  const size_t load = text.find("message:load"), after = text.find("main:exports");
  ASSERT_NE(load, std::string::npos) << text;
  ASSERT_NE(after, std::string::npos) << text;
  EXPECT_NE(text.substr(load, after - load).find("draw:0,0,640,480"), std::string::npos) << text;
}

}  // namespace
}  // namespace kv::test
