// Half-width and mixed text: every text renderer takes characters with the code page (a single-byte
// character in half a cell, a double-byte one in a whole cell), so options, menu captions, buttons,
// log sprites and display lines draw every letter, and waits and blanks keep their meaning wherever
// an odd run of half-width letters puts them.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/blend.h"
#include "script/codepage.h"
#include "script/name_log.h"
#include "support/harness.h"
#include "support/png_pixel.h"
#include "text/buttons.h"
#include "text/recording_run.h"
#include "text/selection.h"
#include "text/text_window.h"

namespace kv::test {
namespace {

std::string sj(const char* utf8) { return CodePage(932).from_utf8(utf8); }

// Coverage of the text alpha layer over the first text line (default window: origin 21, 16).
std::vector<uint8_t> first_line(const Engine& e) {
  const TextState& t = e.text;
  std::vector<uint8_t> out;
  for (int y = 16; y < 16 + 28; ++y)
    for (int x = 0; x < t.layer_w; ++x) out.push_back(t.alpha_layer[size_t(y * t.layer_w + x)]);
  return out;
}

// Pixels with coverage in columns [x0, x1) of the first text line.
int ink(const Engine& e, int x0, int x1) {
  const TextState& t = e.text;
  int n = 0;
  for (int y = 16; y < 16 + 26; ++y)
    for (int x = x0; x < x1; ++x) n += t.alpha_layer[size_t(y * t.layer_w + x)] > 0;
  return n;
}

const char* const kStrings[] = {"Yes", "Go home", "Start　Game", "A漢字", "ab漢c"};

TEST(HalfWidthText, OptionsDrawWhatDisplayTextDraws) {
  for (const char* s : kStrings) {
    // Display text of a single-byte line draws every character in place.
    auto shown = run_script(game_body("textspeed 0\n`" + sj(s) + "/"));
    ASSERT_TRUE(shown.ok()) << s << "\n" << describe(shown);
    auto option = run_script(game_body("textspeed 0\n"));
    ASSERT_TRUE(option.ok()) << describe(option);
    OptionPos pos{false, 0, 0};
    draw_option(*option.engine, sj(s), pos, 0xFFFFFF, OptionFont::Window);
    EXPECT_TRUE(first_line(*option.engine) == first_line(*shown.engine)) << s;
    EXPECT_GT(ink(*option.engine, 21, 640), 0) << s;
  }
  // The last letter of an odd run is there: "Yes" has its "s" in the third half cell.
  auto yes = run_script(game_body("textspeed 0\n"));
  OptionPos pos{false, 0, 0};
  EXPECT_EQ(draw_option(*yes.engine, "Yes", pos, 0xFFFFFF, OptionFont::Window), 2);
  EXPECT_GT(ink(*yes.engine, 21 + 26, 21 + 39), 20);
  EXPECT_EQ(pos.x, 0);
  EXPECT_EQ(pos.y, 1);
}

TEST(HalfWidthText, HoveredTextButtonTakesTheActiveColourEverywhere) {
  auto r = run_script(game_body("textspeed 0\n`<Yes>/"));
  ASSERT_TRUE(r.ok()) << describe(r);
  Engine& e = *r.engine;
  const std::vector<uint8_t> before = first_line(e);
  ASSERT_GT(ink(e, 21 + 26, 21 + 39), 20);  // the "s"
  draw_text_button(e, 0, true);
  EXPECT_TRUE(first_line(e) == before);
  const TextState& t = e.text;
  const uint8_t active_r = uint8_t(t.link_active_colour >> 16);
  int wrong = 0, covered = 0;
  for (int y = 16; y < 16 + 26; ++y)
    for (int x = 21; x < 21 + 39; ++x) {
      uint8_t a = t.alpha_layer[size_t(y * t.layer_w + x)];
      if (!a) continue;
      ++covered;
      wrong += t.colour_layer.row(y)[size_t(x) * 3 + 2] != mul255(active_r, a);
    }
  EXPECT_GT(covered, 60);
  EXPECT_EQ(wrong, 0);
}

TEST(HalfWidthText, MenuCaptionsCustomButtonsAndLogSpritesKeepTheLastLetter) {
  auto r = run_script(game_body("textspeed 0\nlogsp 5,\"Yes\",0,0\n"));
  ASSERT_TRUE(r.ok()) << describe(r);
  Engine& e = *r.engine;
  // Menu caption "Go home" at (100, 100): the "e" lies in the seventh half cell.
  OptionPos pos{true, 100, 100};
  const int32_t pitch = e.text.select.menu_window.pitch_x;
  draw_option(e, "Go home", pos, 0xFFFFFF, OptionFont::Menu);
  int lit = 0;
  for (int y = 100; y < 126; ++y)
    for (int x = 100 + 3 * pitch; x < 100 + 3 * pitch + pitch / 2; ++x) lit += e.graphics.display.row(y)[size_t(x) * 3] > 128;
  EXPECT_GT(lit, 10);
  EXPECT_EQ(pos.x, 100 + 3 * pitch + pitch / 2);
  // The log sprite: the mask half shows the "s" in the third half cell.
  const Surface& s = e.graphics.sprites[5].surface;
  ASSERT_FALSE(s.empty());
  const int cell_w = s.width / 2;
  int masked = 0;
  for (int y = 1; y < 27; ++y)
    for (int x = 1 + 26; x < 1 + 39; ++x) masked += s.row(y)[size_t(cell_w + x) * 3] < 128;
  EXPECT_GT(masked, 10);
  // A custom-selection button is as wide as its option: "Yes" takes two cells.
  auto b = run_script(game_body("csel \"Yes\",*a,\"Start　Game\",*a\n*customsel\ncselbtn 0,1,100,100\ncselbtn 1,2,100,200\n"
                                "*a\n"));
  ASSERT_TRUE(b.ok()) << describe(b);
  ASSERT_EQ(b.engine->text.btn.table.size(), 2u);
  EXPECT_EQ(b.engine->text.btn.table[0].width, 2 * 26);
  EXPECT_EQ(b.engine->text.btn.table[1].width, 6 * 26);  // 5 halves, a whole cell, 4 halves
}

// Display lines without a backquote: an odd run of half-width letters neither swallows a wait or a
// blank, nor turns a trail byte into one.
TEST(HalfWidthText, DisplayLinesKeepWaitsBlanksAndLetters) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> waits;  // "c" click wait, "p" page wait
    std::string page;                // the page's text in the lookback
  };
  const Case cases[] = {
      {"a wait after an odd run", sj("　odd@あ\\"), {"c", "p"}, sj("　oddあ")},
      {"a blank inside half-width text", sj("あHello world,one\\"), {"p"}, sj("あHello world,one")},
      {"a full-width blank's trail byte is no wait", sj("「ab The　time」\\"), {"p"}, sj("「ab The　time」")},
      {"an odd expansion before double-byte text", "mov $1,\"abc\"\n" + sj("「$1は来た」\\"), {"p"}, sj("「abcは来た」")},
      {"an even expansion", "mov $1,\"abcd\"\n" + sj("「$1は来た」\\"), {"p"}, sj("「abcdは来た」")},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.autoclick_ms = 50;
    auto run = run_recording("textspeed 0\n" + c.body + "\n", o);
    ASSERT_TRUE(run.result.ok()) << c.what << "\n" << describe(run.result);
    EXPECT_EQ(run.voices, c.waits) << c.what;
    EXPECT_EQ(lookback_page(*run.result.engine, 1), c.page) << c.what;
  }
}

TEST(HalfWidthText, TranslatedPageWrapsWithoutRunningOver) {
  RunOptions o;
  o.autoclick_ms = 50;
  auto run = run_recording(
      "textspeed 0\n" + sj("第二頁。") +
          "The quick brown fox jumps over the lazy dog, and again, and again, until it has to wrap here.\\\n" +
          sj("次の行。") + "Still fine.\\\n",
      o);
  ASSERT_TRUE(run.result.ok()) << describe(run.result);
  EXPECT_EQ(run.voices, (std::vector<std::string>{"p", "p"}));
  const std::string page = lookback_page(*run.result.engine, 2);
  EXPECT_NE(page.find("wrap here."), std::string::npos) << page;
}

TEST(HalfWidthText, HalfCellsKeepTheirPlace) {
  auto pos = [](const std::string& body) {
    auto r = run_script(game_body("textspeed 0\n" + body + "\ngetcursorpos %1,%2"));
    EXPECT_TRUE(r.ok()) << body << "\n" << describe(r);
    return std::make_pair(r.num(1), r.num(2));
  };
  // Origin 21, 16; pitch 26 x 28; half a cell is 13 pixels.
  EXPECT_EQ(pos(sj("あabc/")), std::make_pair(21 + 2 * 26 + 13, 16));
  // A backquote line continued with `/` keeps its half cell: "d" follows "c" as in `abcdef.
  EXPECT_EQ(pos("`abc/"), std::make_pair(21 + 26 + 13, 16));
  EXPECT_EQ(pos("`abc/\n`def/"), pos("`abcdef/"));
  auto a = run_script(game_body("textspeed 0\n`abc/\n`def/"));
  auto b = run_script(game_body("textspeed 0\n`abcdef/"));
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_TRUE(first_line(*a.engine) == first_line(*b.engine));
  // The line ends a half-filled cell with a line break.
  EXPECT_EQ(pos("`abc\n`d/"), std::make_pair(21 + 13, 16 + 28));
}

// At text speed 0 a line ending in `/` is shown at its end, even when no wait follows at once.
TEST(HalfWidthText, InstantLineEndingInSlashReachesTheScreen) {
  const char* tails[] = {"textbtnwait %0", "wait 1000"};
  for (const char* tail : tails) {
    TempDir shots;
    RunOptions o;
    o.input = "at 1000 shot " + shots.path() + "/s.png\nat 1500 click 300 400\n";
    auto r = run_script(game_body("setwindow 21,16,23,16,26,26,0,2,0,1,0,#999999,0,0,639,479\n" + sj("あ<いう>え/") +
                                  "\n" + tail),
                        o);
    ASSERT_TRUE(r.ok()) << tail << "\n" << describe(r);
    const PngPicture shot = read_png(shots.path() + "/s.png");
    auto brightest = [&](int x0) {
      int best = 0;
      for (int y = 16; y < 42; ++y)
        for (int x = x0; x < x0 + 26; ++x) best = std::max<int>(best, shot.at(x, y)[0]);
      return best;
    };
    EXPECT_GT(brightest(21), 200) << tail << ": あ";
    EXPECT_GT(brightest(21 + 3 * 26), 200) << tail << ": え";
  }
}

TEST(HalfWidthText, DefaultFontIsTheFaceTheGameStartsWith) {
  auto r = run_script("*define\ndefaultfont \"" + sj("ＭＳ 明朝") + "\"\ngame\n*start\nend\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.engine->text.selected_face, sj("ＭＳ 明朝"));
  EXPECT_EQ(r.engine->text.page_face, sj("ＭＳ 明朝"));
  // A face chosen by `font` stays chosen.
  auto chosen = run_script("*define\nfont \"Chosen\"\ndefaultfont \"Other\"\ngame\n*start\nend\n");
  ASSERT_TRUE(chosen.ok()) << describe(chosen);
  EXPECT_EQ(chosen.engine->text.page_face, "Chosen");
}

TEST(HalfWidthText, FileLogFoldsOnlySingleByteLetters) {
  const CodePage cp(932);
  NameLog log;
  log.add(sj("ベ.bmp"), cp);  // 0x83 0x78: the trail byte is an 'x'
  EXPECT_FALSE(log.contains(sj("ス.bmp"), cp));  // 0x83 0x58: 'X'
  EXPECT_TRUE(log.contains(sj("ベ.BMP"), cp));
  log.add("bg/Sky.bmp", cp);
  EXPECT_TRUE(log.contains("BG\\SKY.BMP", cp));
}

}  // namespace
}  // namespace kv::test
