// Buttons and button waits: the value of every kind of button, key option, the right click, the
// wheel, the area and the timeout; mouse-over cells and images; action strings; text buttons;
// custom-selection buttons; errors.
#include <gtest/gtest.h>

#include "graphics/bmp_file.h"
#include "graphics/graphics_fixture.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// A 100 x 50 button image: its left half blue, its right half green (B, G, R).
RunOptions with_button_pictures(RunOptions o = {}) {
  // solid and set_pixel take (B, G, R), so {255, 0, 0} makes the whole image blue; then columns 50
  // to 99 of every row turn green, the half that button 2 shows through its source offset (50, 0).
  Surface img = solid(100, 50, {255, 0, 0});
  for (int y = 0; y < 50; ++y)
    for (int x = 50; x < 100; ++x) set_pixel(img, x, y, {0, 255, 0});
  o.files["b.bmp"] = encode_bmp(img);
  // Two cells of 40 x 30: cell 0 red, cell 1 white; the top-left pixel of each cell black.
  Surface cells = solid(80, 30, {0, 0, 255});
  for (int y = 0; y < 30; ++y)
    for (int x = 40; x < 80; ++x) set_pixel(cells, x, y, {255, 255, 255});
  // The transbtn cases probe these black corners: a click on the sprite's top-left pixel (200,
  // 200) finds no button, and one pixel to the right finds button 7.
  set_pixel(cells, 0, 0, {0, 0, 0});
  set_pixel(cells, 40, 0, {0, 0, 0});
  o.files["s.bmp"] = encode_bmp(cells);
  // A single 10 x 10 picture: one cell only, so cellcheckspbtn refuses it, and a plain sprite for
  // the action-string tests.
  o.files["one.bmp"] = encode_bmp(solid(10, 10, {1, 2, 3}));
  return o;
}

// Each run stops by 60000 ms of virtual time. A failed run is reported here but still returned, so
// the caller's own check shows its numbers too.
RunResult run_wait(const std::string& body, const std::string& input) {
  RunOptions o = with_button_pictures();
  o.input = input;
  o.exit_after_ms = 60000;
  auto r = run_script(game_body(body), o);
  EXPECT_TRUE(r.ok()) << body << "\n" << describe(r);
  return r;
}

// The wait's result lands in %1; for example, a click at (110, 110) on kTwoImageButtons reads back
// 1.
int32_t wait_result(const std::string& setup, const std::string& input) {
  return run_wait(setup + "\nbtnwait %1", input).num(1);
}

// Button 1 at (100, 100) shows the image from (0, 0), and button 2 at (130, 120) shows it from
// (50, 0); both are 50 x 40, so they overlap from (130, 120) to (149, 139).
const std::string kTwoImageButtons = "btndef \"b.bmp\"\nbtn 1,100,100,50,40,0,0\nbtn 2,130,120,50,40,50,0";

TEST(Buttons, ClicksReturnTheButtonUnderThePointer) {
  struct Case {
    const char* what;
    std::string setup;
    const char* input;
    int32_t expect;
  };
  // Sprite 5 at (200, 200) holds the two 40 x 30 cells of s.bmp, so (210, 210) lies on it.
  const std::string sprite = "lsp 5,\":c/2,0,3;s.bmp\",200,200\n";
  const Case cases[] = {
      {"image button", kTwoImageButtons, "at 1000 click 110 110", 1},
      {"the later of two overlapping buttons wins", kTwoImageButtons, "at 1000 click 140 130", 2},
      {"inclusive right and bottom edges", kTwoImageButtons, "at 1000 click 179 159", 2},
      {"click on nothing", kTwoImageButtons, "at 1000 click 10 10", 0},
      {"right click", kTwoImageButtons, "at 1000 rclick 110 110", -1},
      {"maskbtn makes low numbers inactive", kTwoImageButtons + "\nmaskbtn 1", "at 1000 click 110 110", 0},
      {"btndef restores the mask", "maskbtn 5\nbtndef clear\nbtn 3,0,0,50,50,0,0", "at 1000 click 10 10", 3},
      {"delbtn moves a button away", kTwoImageButtons + "\ndelbtn 2", "at 1000 click 140 130", 1},
      {"btncancel drops the last entries", kTwoImageButtons + "\nbtncancel 1", "at 1000 click 140 130", 1},
      {"sprite button", "btndef clear\n" + sprite + "spbtn 5,7", "at 1000 click 210 210", 7},
      {"sprite button of a sprite that is not loaded", "btndef clear\nspbtn 6,7", "at 1000 click 10 10", 0},
      {"cellcheckspbtn needs two cells", "btndef clear\nlsp 6,\"one.bmp\",0,0\ncellcheckspbtn 6,7",
       "at 1000 click 5 5", 0},
      {"extended sprite button", "btndef clear\n" + sprite + "exbtn 5,8,\"P5,1\"", "at 1000 click 210 210", 8},
      {"spbtn2 replaces the entry with its number",
       "btndef clear\n" + sprite + "btn 9,0,0,10,10,0,0\nspbtn2 5,9", "at 1000 click 5 5\nat 1100 click 210 210", 0},
      {"transbtn: the transparent corner of a sprite",
       "btndef clear\nlsp 5,\":l/2,0,3;s.bmp\",200,200\ntransbtn\nspbtn 5,7", "at 1000 click 200 200", 0},
      {"transbtn: an opaque pixel", "btndef clear\nlsp 5,\":l/2,0,3;s.bmp\",200,200\ntransbtn\nspbtn 5,7",
       "at 1000 click 201 200", 7},
  };
  // Each case runs a fresh game. In the spbtn2 case only the first click, at (5, 5), is read: 0
  // shows that button 9's old area no longer answers once the sprite button took number 9.
  for (const Case& c : cases) EXPECT_EQ(wait_result(c.setup, c.input), c.expect) << c.what;
}

TEST(Buttons, KeyOptionsTimeoutWheelAndArea) {
  struct Case {
    const char* options;
    const char* input;
    int32_t expect;
  };
  const Case cases[] = {
      {"getfunction", "at 1000 key f1", -21},
      {"getfunction", "at 1000 key f12", -32},
      {"getpage", "at 1000 key pageup", -12},
      {"getpage", "at 1000 key pagedown", -13},
      {"getpageup", "at 1000 key pageup", -12},
      {"getpageup", "at 1000 key pagedown", -2},  // not reported: the timeout ends the wait
      {"gettab", "at 1000 key tab", -20},
      {"getcursor", "at 1000 key up", -40},
      {"getcursor", "at 1000 key right", -41},
      {"getcursor", "at 1000 key down", -42},
      {"getcursor", "at 1000 key left", -43},
      {"getinsert", "at 1000 key insert", -50},
      {"getzxc", "at 1000 key z", -51},
      {"getzxc", "at 1000 key x", -52},
      {"getzxc", "at 1000 key c", -53},
      {"getenter", "at 1000 key enter", -19},
      {"", "at 1000 key enter", 0},  // Enter is a click
      {"useescspc", "at 1000 key escape", -10},
      {"useescspc", "at 1000 key space", -11},
      {"useescspc\nspclclk", "at 1000 key space", 0},
      {"usewheel", "at 1000 wheel 1", -2},
      {"usewheel", "at 1000 wheel -1", -3},
      {"", "at 1000 wheel 1", -2},  // without usewheel the wheel is ignored
      {"usewheel", "", -5},
      {"btnarea 100", "at 1000 move 300 50", -4},
      {"btnarea 100", "at 1000 move 300 150", -2},
      {"btnarea -300", "at 1000 move 300 350", -4},
      {"getmouseover 1,2", "at 1000 move 110 110", 1},
      {"getmouseover 2,3", "at 1000 move 110 110", -2},
      {"getfunction", "at 1000 keydown f1", -21},  // held: reported after 125 ms
  };
  for (const Case& c : cases) {
    // Every case gets a 3000 ms timeout, so an event its options do not report ends the wait with
    // -2 instead; the pointer first moves to (5, 470), clear of both buttons.
    std::string setup = kTwoImageButtons + "\nbtntime 3000\n" + c.options;
    EXPECT_EQ(wait_result(setup, std::string("at 100 move 5 470\n") + c.input), c.expect)
        << c.options << " / " << c.input;
  }
}

TEST(Buttons, TimeoutSetsTheTimerAndHeldKeysWait125Ms) {
  auto r = run_wait("btndef clear\nbtntime 3000\nbtnwait %1\ngetbtntimer %2", "");
  EXPECT_EQ(r.num(1), -2);
  EXPECT_EQ(r.num(2), 3000);
  r = run_wait("btndef clear\ngetfunction\nresettimer\nbtnwait %1\ngettimer %2", "at 1000 keydown f1");
  EXPECT_EQ(r.num(1), -21);
  // The game starts about 505 ms in, so the key goes down about 495 ms after resettimer. That
  // makes 1000 - 505 + 125 = 620 the lowest timer value, and 35 ms more is allowed for polling.
  EXPECT_GE(r.num(2), 1000 - 505 + 125);
  EXPECT_LT(r.num(2), 1000 - 505 + 160);
  // Clicks report the time the wait took.
  r = run_wait(kTwoImageButtons + "\nresettimer\nbtnwait %1\ngetbtntimer %2", "at 1500 click 110 110");
  EXPECT_EQ(r.num(1), 1);
  // The wait starts about 500 ms in and the click comes at 1500, hence about 1000 ms.
  EXPECT_NEAR(r.num(2), 1000, 30);
}

TEST(Buttons, BtnwaitEmptiesTheTableOnlyForAButton) {
  // A click on nothing keeps the table; a button's result empties it (and drops the image).
  auto r = run_wait(kTwoImageButtons + "\nbtnwait %1\nbtnwait %2\nbtnwait %3",
                    "at 1000 click 10 10\nat 1500 click 110 110\nat 2000 click 110 110");
  // The first click misses, returns 0 and keeps the table. The second hits button 1 and empties
  // it, so the third finds no button and returns 0.
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.num(2), 1);
  EXPECT_EQ(r.num(3), 0);
  EXPECT_TRUE(r.engine->text.btn.image_name.empty());
  // btnwait2 keeps the table after a hit: the same click gives 1 twice, and b.bmp stays the button
  // image.
  r = run_wait(kTwoImageButtons + "\nbtnwait2 %1\nbtnwait2 %2", "at 1000 click 110 110\nat 1500 click 110 110");
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 1);
  EXPECT_EQ(r.engine->text.btn.image_name, "b.bmp");
}

// What the screen shows one second into the wait (when the wait saves the global variables).
struct Midway {
  Surface display;
  std::vector<int32_t> cells;
  std::vector<int32_t> visible;
};

// At the first poll at or after 1700 ms, the probe copies the display and every sprite's cell and
// visibility; the non-empty display then keeps it from running again. One entry is pushed per
// sprite in order, so cells[5] is sprite 5.
Midway snapshot_during(const std::string& body, const std::string& input) {
  Midway m;
  RunOptions o = with_button_pictures();
  o.input = input;
  o.before_run = [&](Engine& e) {
    // Looked at half-way between the pointer's move (700 ms) and the click (3000 ms).
    e.platform.set_poll_probe([&](uint32_t now) {
      if (now < 1700 || !m.display.empty()) return;
      m.display = e.graphics.display;
      for (const Sprite& sp : e.graphics.sprites) {
        m.cells.push_back(sp.surface.current_cell);
        m.visible.push_back(sp.visible);
      }
    });
  };
  auto r = run_script(game_body(body), o);
  EXPECT_TRUE(r.ok()) << describe(r);
  return m;
}

TEST(Buttons, MouseOverCellsImagesAndActionStrings) {
  // Sprite button: cell 1 while hovered.
  Midway m = snapshot_during("lsp 5,\":c/2,0,3;s.bmp\",200,200\nbtndef clear\nspbtn 5,1\nbtnwait %1",
                             "at 700 move 210 210\nat 3000 click 210 210");
  // An empty display means the probe never fired, and the sprite indices below would be out of
  // range.
  ASSERT_FALSE(m.display.empty());
  EXPECT_EQ(m.cells[5], 1);
  // Cell 1 of s.bmp is white and cell 0 red, which the pixel at (220, 220) tells apart.
  EXPECT_EQ(pixel(m.display, 220, 220), (Bgr{255, 255, 255}));
  m = snapshot_during("lsp 5,\":c/2,0,3;s.bmp\",200,200\nbtndef clear\nspbtn 5,1\nbtnwait %1",
                      "at 700 move 10 10\nat 3000 click 210 210");
  EXPECT_EQ(m.cells[5], 0);
  EXPECT_EQ(pixel(m.display, 220, 220), (Bgr{0, 0, 255}));
  // Image button: the hover picture from (50, 0) of the button image.
  m = snapshot_during(kTwoImageButtons + "\nbtnwait %1", "at 700 move 140 130\nat 3000 click 10 10");
  // (150, 140) lies inside button 2 only and shows the green half from (50, 0); (110, 105) lies in
  // button 1 alone and stays black.
  EXPECT_EQ(pixel(m.display, 150, 140), (Bgr{0, 255, 0}));
  EXPECT_EQ(pixel(m.display, 110, 105), (Bgr{0, 0, 0}));  // button 1 is not hovered
  // Extended button: the default string, then the hovered button's own.
  std::string ex = "lsp 5,\":c/2,0,3;s.bmp\",200,200\nlsp 6,\"one.bmp\",0,0\nlsp 7,\"one.bmp\",20,0\n"
                   "vsp 6,0\nbtndef clear\nexbtn_d \"C6P7\"\nexbtn 5,1,\"P6 C7 M5,300,100\"\nbtnwait %1";
  // Hovering sprite 5 runs its own string: P6 shows sprite 6, C7 hides sprite 7, and sprite 5
  // takes cell 1. Off every button the default C6P7 applies instead, hiding 6 and showing 7.
  m = snapshot_during(ex, "at 700 move 210 210\nat 3000 click 10 10");
  EXPECT_EQ(m.visible[6], 1);
  EXPECT_EQ(m.visible[7], 0);
  EXPECT_EQ(m.cells[5], 1);
  m = snapshot_during(ex, "at 700 move 10 400\nat 3000 click 10 10");
  EXPECT_EQ(m.visible[6], 0);
  EXPECT_EQ(m.visible[7], 1);
}

TEST(Buttons, TextButtonsWinAndWrap) {
  // A button from column 21 wraps to the next line: both of its lines are hit.
  const std::string body = "locate 21,0\n<5\x82\xa0\x82\xa0\x82\xa0>\nbtn 9,0,0,640,480,0,0\ntextbtnwait %1\n"
                           "gettextbtnstr $2,5";
  struct Case {
    const char* input;
    int32_t expect;
  };
  // (590, 30) is on the text button's first line and (30, 58) on its wrapped second line; both
  // give 5 over the full-screen button 9. (100, 58) lies past the wrapped part and gets 9.
  for (const Case& c : {Case{"at 1000 click 590 30", 5}, Case{"at 1000 click 30 58", 5}, Case{"at 1000 click 100 58", 9}}) {
    auto r = run_wait("btndef clear\n" + body, c.input);
    EXPECT_EQ(r.num(1), c.expect) << c.input;
    EXPECT_EQ(r.str(2), "\x82\xa0\x82\xa0\x82\xa0");
  }
  // textbtnoff leaves them out; tbtnwait empties them.
  EXPECT_EQ(run_wait("btndef clear\ntextbtnoff\n" + body, "at 1000 click 590 30").num(1), 9);
  // With no input, tbtnwait returns 0, and the text button's string is gone afterwards.
  auto r = run_wait("<5\x82\xa0>\ntbtnwait %1\ngettextbtnstr $2,5", "");
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.str(2), "");
}

TEST(Buttons, CustomSelectionButtons) {
  auto r = run_wait("csel \"\x82\xa0\",*a,\"\x82\xa2\x82\xa2\",*b\nend\n*customsel\nbtndef clear\n"
                    "cselbtn 0,10,100,100\ncselbtn 1,11,100,140\nselectbtnwait %1\nend\n*a\nend\n*b\nend",
                    "at 1000 click 150 150");
  // csel jumps to *customsel. There, cselbtn places option 0 as button 10 at (100, 100) and option
  // 1 as button 11 at (100, 140), so (150, 150) hits option 1.
  EXPECT_EQ(r.num(1), 11);
  r = run_wait("csel \"\x82\xa0\",*a\nend\n*customsel\nbtndef clear\ncselbtn 0,10,100,100\nbtnwait %1\nend\n*a\nend",
               "at 1000 click 127 110");  // one character: 26 pixels wide
  // Option 0's button spans 26 pixels from x 100, so a click at x 127 falls past it and reads 0.
  EXPECT_EQ(r.num(1), 0);
}

TEST(Buttons, SpstrRunsActionStringsAndBltStretchesTheImage) {
  auto r = run_wait("lsp 6,\"one.bmp\",0,0\nlsp 7,\"one.bmp\",0,0\nspstr \"c6 m7,30,40\"", "");
  EXPECT_EQ(r.engine->graphics.sprites[6].visible, 0);
  EXPECT_EQ(r.engine->graphics.sprites[7].x, 30);
  EXPECT_EQ(r.engine->graphics.sprites[7].y, 40);
  // blt copies the 10 x 10 block at (50, 0) of the button image, which is green, stretched to 20 x
  // 20 at (10, 10); (35, 35) lies outside it and stays black.
  r = run_wait("btndef \"b.bmp\"\nblt 10,10,20,20,50,0,10,10", "");
  const Surface& w = r.engine->graphics.window;
  EXPECT_EQ(pixel(w, 15, 15), (Bgr{0, 255, 0}));
  EXPECT_EQ(pixel(w, 35, 35), (Bgr{0, 0, 0}));
}

TEST(Buttons, ErrorsCarryTheirTexts) {
  struct Case {
    std::string body;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {"btndef clear\nfor %1=1 to 512\nbtn %1,0,0,1,1,0,0\nnext", "エラー",
       "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？"},
      {"spstr \"Q1\"", "エラー", "拡張ボタン指定が間違っています：Q1"},
      {"spstr \"S1,x\"", "エラー", "拡張ボタン指定が間違っています：S1,x"},
      {"spstr \"P\"", "エラー", "拡張ボタン指定が間違っています：P"},
      {"spstr \"C1234567890123456789\"", "構文エラー", "数字が長すぎます。:C1234567890123456789"},
      {"btnwait 5", "構文エラー", "btnwaitの第一引数は数字変数です。"},
      {"btnwait2 5", "構文エラー", "btnwaitの第一引数は数字変数です。"},
      {"textbtnwait 5", "構文エラー", "textbtnwaitの第一引数は数字変数です。"},
      {"selectbtnwait 5", "構文エラー", "textbtnwaitの第一引数は数字変数です。"},
      {"tbtnwait 5", "構文エラー", "tbtnwaitの第一引数は数字変数です。"},
      {"getbtntimer 5", "構文エラー", "getbtntimerの第一引数は数字変数です。"},
      {"gettextbtnstr %1,1", "構文エラー", "gettextbtnstrの第１引数は文字変数です。"},
      {"spbtn 1000,1", "", ""},
      {"cselbtn -1,1,0,0", "エラー", "cselbtnの選択肢番号が範囲外です。"},
  };
  for (const Case& c : cases) {
    RunOptions o = with_button_pictures();
    o.input = "at 1000 click 10 10";
    auto r = run_script(game_body(c.body), o);
    ASSERT_TRUE(r.error) << c.body;
    // Every body fails; the one case with an empty title, spbtn 1000,1, checks only that some
    // error was raised.
    if (*c.title) {
      EXPECT_EQ(r.error->title, c.title) << c.body;
      EXPECT_EQ(r.error->message, c.text) << c.body;
    }
  }
  // A string variable as the wait's target is accepted and left alone.
  EXPECT_EQ(run_wait("mov $1,\"x\"\nbtndef clear\nbtnwait $1", "at 1000 click 10 10").str(1), "x");
}

}  // namespace
}  // namespace kv::test
