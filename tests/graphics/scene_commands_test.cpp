/*
 * Each test runs a short script through run_script, wrapped by game_body and usually given the
 * picture from with_picture(), then reads the engine's GraphicsState or the numeric variables the
 * script set. The tests cover sprite moves and their alpha and rotation arithmetic, clearing all
 * sprites, exact error titles and messages, backgrounds and standing pictures, and stored effect
 * settings. Two tests skip the script and call animation_tick and sprite_gradient directly on
 * hand-built surfaces.
 */
#include <gtest/gtest.h>

#include "graphics/scene.h"
#include "graphics_fixture.h"

namespace kv::test {
namespace {

// Sprite 5 starts at (10,20) with alpha 100, and msp adds (3,4) to reach (13,24). Alpha 100-300
// clamps to 0, and sprite 6 gets 100+300, which clamps to 255.
TEST(SpriteCommands, MoveAlphaAndRotationRules) {
  auto r = run_script(game_body(
      "lsp 5,\"a.bmp\",10,20,100\n"
      "msp 5,3,4,-300\n"
      "lsp 6,\"a.bmp\",0,0,100\n"
      "msp 6,0,0,300\n"
      "lsp 7,\"a.bmp\",0,0\n"
      "msp 7,0,0,-10\n"
      "lsp2 1,\"a.bmp\",50,60,100,100,10\n"
      "amsp2 1,0,0,100,100,-90\n"
      "lsp2 2,\"a.bmp\",50,60,100,100,10\n"
      "amsp2 2,0,0,100,100,-450\n"
      "lsp2 3,\"a.bmp\",0,0,100,100,350\n"
      "msp2 3,0,0,0,0,20,-55\n"), with_picture());
  ASSERT_TRUE(r.ok()) << describe(r);
  const GraphicsState& g = r.engine->graphics;
  EXPECT_EQ(g.sprites[5].x, 13);
  EXPECT_EQ(g.sprites[5].y, 24);
  EXPECT_EQ(g.sprites[5].surface.alpha, 0);
  EXPECT_EQ(g.sprites[6].surface.alpha, 255);
  EXPECT_EQ(g.sprites[7].surface.alpha, 245);  // not set counts as 255
  // amsp2 sets -90, and one added 360 gives 270.
  EXPECT_EQ(g.scaled[1].rotation, 270);
  // -450 plus a single 360 is -90, so the result can stay negative.
  EXPECT_EQ(g.scaled[2].rotation, -90);  // one correction only
  // msp2 adds 20 to the loaded 350, and 370 wraps to 10.
  EXPECT_EQ(g.scaled[3].rotation, 10);
  // lsp2 set no alpha, so it counts as 255, and 255-55 gives 200.
  EXPECT_EQ(g.scaled[3].surface.alpha, 200);
}

// csp -1 clears every sprite, and lsph 5 defines sprite 5 again afterwards. Sprite 9 stays
// cleared, with its x parked at -1000.
TEST(SpriteCommands, ClearAllMovesSpritesOffScreenAndLayerSpritesReadNoPosition) {
  auto r = run_script(game_body(
      "lsp 5,\"a.bmp\",10,20\n"
      "lsp 9,\"*3\"\n"
      "csp -1\n"
      "lsph 5,\"a.bmp\",0,0\n"  // sets the position again
      "lsph 8,\"a.bmp\",0,0\n"
      "vsp 8,1\n"
      "getspmode %1,8\n"
      "getspsize 8,%2,%3,%4\n"), with_picture());
  ASSERT_TRUE(r.ok()) << describe(r);
  const GraphicsState& g = r.engine->graphics;
  EXPECT_TRUE(g.sprites[5].defined());
  EXPECT_FALSE(g.sprites[9].defined());
  EXPECT_EQ(g.sprites[9].x, -1000);
  // getspmode reports the visibility set by vsp 8,1.
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), g.sprites[8].surface.cell_width());
  // The fourth variable of getspsize gets the cell count, which is 1 for a plain picture.
  EXPECT_EQ(r.num(4), 1);
}

// Each case checks both ends of a range where one exists: humanz 1000 and -1, effect 1 and 256,
// and lsp 1000 against 0 to 999.
TEST(SpriteCommands, Errors) {
  struct Case {
    const char* body;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {"msp 4,1,1", "エラー", "定義されていないスプライト4を使おうとしました。"},
      {"amsp 4,1,1", "エラー", "定義されていないスプライト4を使おうとしました。"},
      {"msp2 7,1,1,1,1,1", "エラー", "定義されていないスプライト２7を使おうとしました。"},
      {"humanz 1000", "エラー", "humanz指定が範囲外です。"},
      {"humanz -1", "エラー", "humanz指定が範囲外です。"},
      {"getspsize 1,$1,%2", "構文エラー", "getspsizeの第ニ引数は数字変数です。"},
      {"getspsize 1,%1,5", "構文エラー", "getspsizeの第三引数は数字変数です。"},
      {"getspsize 1,%1,%2,7", "構文エラー", "getspsizeの第四引数は数字変数です。"},
      {"getspmode 3,1", "構文エラー", "getspmodeの第一引数は数字変数です。"},
      {"effect 1,10,500", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"effect 256,10,500", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"geteffectspeed $2", "構文エラー", "geteffectspeedの第一引数は数字変数です。"},
      {"monocro red", "構文エラー", "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。"},
      {"print 7", "エラー", "未定義のエフェクトを使いました"},
      {"lsp 1000,\"a.bmp\",0,0", "エラー", "スプライト番号1000は範囲外です。(0～999)"},
  };
  for (const Case& c : cases) {
    // Each body gets its own engine, so an error in one case cannot hide another.
    auto r = run_script(game_body(std::string(c.body) + "\n"), with_picture());
    ASSERT_TRUE(r.error) << c.body;
    EXPECT_EQ(r.error->title, c.title) << c.body;
    EXPECT_EQ(r.error->message, c.message) << c.body;
  }
}

// A standing picture at the centre (c) is placed at x = 320 - cell_width/2 and y = 480 - height.
// Its bottom edge meets the bottom of a 480-row screen.
TEST(SceneCommands, BackgroundColoursAndStandingPictures) {
  auto r = run_script(game_body(
      "ld l,\"a.bmp\",0\n"
      "bg #102030,1\n"
      "ld c,\"a.bmp\",1\n"), with_picture());
  ASSERT_TRUE(r.ok()) << describe(r);
  const GraphicsState& g = r.engine->graphics;
  EXPECT_EQ(g.background_name, "#102030");
  // The colour #102030 is stored as Bgr{0x30,0x20,0x10}.
  EXPECT_EQ(pixel(g.background, 100, 100), (Bgr{0x30, 0x20, 0x10}));
  EXPECT_FALSE(g.standing[0].defined());  // bg clears the standing pictures
  const Surface& c = g.standing[1].surface;
  EXPECT_EQ(g.standing[1].x, 320 - c.cell_width() / 2);
  EXPECT_EQ(g.standing[1].y, 480 - c.height);
}

// Effect 6 is given only a type, which shows that the duration and image arguments may be left
// out. This script loads no picture, so the test runs without with_picture().
TEST(SceneCommands, EffectDefinitionsAndSettings) {
  auto r = run_script(game_body(
      "effect 5,18,700,\"mask.bmp\"\n"
      "effect 6,1\n"
      "effectblank 50\n"
      "seteffectspeed 1\n"
      "geteffectspeed %3\n"
      "nega 2\n"
      "monocro #ff8000\n"
      "bar 3,40,10,10,100,8,80,#00ff00\n"
      "prnum 2,5,0,0,10,20,#ffffff\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  const GraphicsState& g = r.engine->graphics;
  EXPECT_EQ(g.effects[5].type, 18);
  EXPECT_EQ(g.effects[5].duration, 700);
  EXPECT_EQ(g.effects[5].image, "mask.bmp");
  EXPECT_EQ(g.effects[6].type, 1);
  EXPECT_EQ(g.effect_blank_ms, 50);
  EXPECT_EQ(r.num(3), 1);
  EXPECT_EQ(g.negative, 2);
  EXPECT_TRUE(g.monochrome);
  // monocro #ff8000 turns monochrome on and stores its green byte 0x80 as tint_g.
  EXPECT_EQ(g.tint_g, 0x80);
  EXPECT_EQ(g.bars[3].value, 40);
  EXPECT_EQ(g.bars[3].colour, 0x00FF00u);
  EXPECT_EQ(g.numbers[2].value, 5);
}

// The sprite has 3 cells at 100 ms each, and every tick comes 101 ms after the last, so each tick
// moves one cell. Loop wraps 2→0, once stays on 2, and ping-pong turns back at 2 and then at 0.
TEST(SceneCommands, CellAnimationLoopsPingPongsAndStops) {
  struct Case {
    int32_t mode;
    std::vector<int32_t> cells;  // after each tick
  };
  const Case cases[] = {
      {kAnimLoop, {1, 2, 0, 1}}, {kAnimOnce, {1, 2, 2, 2}}, {kAnimPingPong, {1, 2, 1, 0}}};
  for (const Case& c : cases) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    Sprite& sp = e.graphics.sprites[4];
    sp.spec = "anim";
    sp.visible = 1;
    sp.surface = solid(30, 10, {1, 2, 3});
    sp.surface.cell_count = 3;
    sp.surface.cell_interval = 100;
    sp.surface.anim_mode = c.mode;
    sp.surface.anim_start_ms = e.platform.now_ms();
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.cells.size(); ++i) {
      e.platform.sleep_ms(101);
      e.graphics.dirty = {};
      animation_tick(e);
      seen.push_back(sp.surface.current_cell);
    }
    EXPECT_EQ(seen, c.cells) << "mode " << c.mode;
  }
}

// kTransAlpha splits the width of 4 into a colour half and a mask half, 2 columns each. Only the
// magenta pixels of column 0 are key pixels.
TEST(SceneCommands, GradientColoursKeyPixelsRowByRow) {
  Surface s = solid(4, 5, {0, 255, 0}, kTransAlpha);  // visible width 2
  for (int y = 1; y <= 3; ++y) set_pixel(s, 0, y, {255, 0, 255});  // key: magenta in rows 1..3
  const int32_t c1[3] = {0, 0, 0}, c2[3] = {200, 100, 50};
  const uint8_t key[3] = {255, 0, 255};
  // Rows 1 to 3 hold the key colour, so row 1 gets c1, row 3 gets c2 and row 2 gets the midpoint,
  // (100,50,25).
  sprite_gradient(s, c1, c2, key, 77);
  EXPECT_EQ(pixel(s, 0, 1), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixel(s, 0, 2), (Bgr{100, 50, 25}));
  EXPECT_EQ(pixel(s, 0, 3), (Bgr{200, 100, 50}));
  // The mask pixel sits 2 columns right of its colour pixel and takes the value 77.
  EXPECT_EQ(pixel(s, 2, 2), (Bgr{77, 77, 77}));  // the mask of a changed pixel
  EXPECT_EQ(pixel(s, 1, 2), (Bgr{0, 255, 0}));   // not key-coloured
}

}  // namespace
}  // namespace kv::test
