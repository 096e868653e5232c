/*
 * Checks the script language's utility commands by running short bodies and reading back
 * variables, written files and engine flags. They cover conversions, split, trigonometry, random
 * numbers, date and time, CSV, INI and registry lookups, file commands, mode flags, program
 * launching and cursor files. Table tests go through the script_test_util.h helpers, one fresh run
 * per case. The other tests call game_body with RunOptions that place files in the game folder.
 * cursor_file builds a minimal cursor in memory, shared by the decoder test and the mousecursor
 * command test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "graphics/cursor_file.h"
#include "script/utility.h"
#include "script_test_util.h"

namespace kv::test {
namespace {

TEST(Utility, Conversions) {
  // mid positions count from zero, so "abcdef",2,3 gives "cde". A start past the end, or any
  // negative start or length, gives an empty string. A length running past the end stops there:
  // "abc",1,100 gives "bc". split keeps the empty field between two adjacent commas and sets
  // variables beyond the last field to empty.
  const StrCase strings[] = {
      {"itoa $0,-120", 0, "-120"},
      {"itoa2 $0,-120", 0, "\x81\x7C\x82\x50\x82\x51\x82\x4F"},
      {"itoa2 $0,0", 0, "\x82\x4F"},
      {"mid $0,\"abcdef\",2,3", 0, "cde"},
      {"mid $0,\"abc\",5,2", 0, ""},
      {"mid $0,\"abc\",1,100", 0, "bc"},
      {"mid $0,\"abc\",1,-1", 0, ""},
      {"mid $0,\"abc\",-1,2", 0, ""},
      {"split \"a,b,,c\",\",\",$0,$1,$2,$3,$4", 1, "b"},
      {"split \"a,b,,c\",\",\",$0,$1,$2,$3,$4", 2, ""},
      {"split \"a,b,,c\",\",\",$0,$1,$2,$3,$4", 3, "c"},
      {"split \"a,b,,c\",\",\",$0,$1,$2,$3,$4", 4, ""},
      // A double-byte character whose trail byte equals the delimiter is never cut.
      {"split \"\x83\x5C" "x\\y\",\"\\\",$0,$1", 0, "\x83\x5C" "x"},
  };
  for (const auto& c : strings) expect_str(c);
  // atoi skips leading blanks, stops at the first non-digit and saturates at 2147483647. len
  // counts bytes, so one double-byte character plus two letters is 4. Trigonometry results are
  // scaled by 1000, so sin 30 gives 500. rnd 0 gives 0.
  const NumCase numbers[] = {
      {"atoi %0,\"  -42abc\"", 0, -42},
      {"atoi %0,\"99999999999\"", 0, 2147483647},
      {"len %0,\"\x82\xa0" "ab\"", 0, 4},
      {"split \"12/-3\",\"/\",%0,%1", 1, -3},
      {"sin %0,30", 0, 500},
      {"cos %0,60", 0, 500},
      {"tan %0,45", 0, 1000},
      {"sin %0,-90", 0, -1000},
      {"tan %0,90", 0, INT32_MIN}  /* the factor puts 90 just past the pole */,
      {"getversion %0", 0, 282},
      {"getwindowsize %0,%1", 0, 640},
      {"rnd %0,0", 0, 0},
      {"rnd2 %0,5,5", 0, 5},
      {"rnd2 %0,5,4", 0, 5},  // an empty range gives its lower end
      {"intlimit 3,0,1:atoi %3,\"9\"", 3, 9},  // atoi does not apply the bounds
  };
  for (const auto& c : numbers) expect_num(c);
}

TEST(Utility, RandomValuesStayInRange) {
  // For 500 rolls, any out-of-range result sets %9. Each face also counts itself: %3 = roll + 10,
  // so %%3 adds one to one of %10..%15.
  auto r = run_script(game_body(
      "for %0=1 to 500\nrnd %1,6\nrnd2 %2,1,6\nif %1<0 mov %9,1\nif %1>5 mov %9,1\nif %2<1 mov %9,1\n"
      "if %2>6 mov %9,1\nmov %3,%1+10:add %%3,1\nnext"));
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(9), 0);
  // With 500 rolls each face averages about 83, so 30 is a loose floor.
  for (int i = 10; i < 16; ++i) EXPECT_GT(r.num(i), 30) << i;  // every face comes up
}

TEST(Utility, DateAndTime) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The last date stores its year into %%6+4: %6 is 3, so the target is %7.
  auto r = run_script(game_body("date %0,%1,%2:time %3,%4,%5:mov %6,3:date %%6+4,%8,%9"));
  ASSERT_TRUE(r.ok()) << describe(r);
  // date gives the two-digit year and a month counted from 1.
  EXPECT_EQ(r.num(0), (tm.tm_year + 1900) % 100);
  EXPECT_EQ(r.num(1), tm.tm_mon + 1);
  EXPECT_GE(r.num(3), 0);
  EXPECT_LE(r.num(3), 23);
  EXPECT_EQ(r.num(7), (tm.tm_year + 1900) % 100);  // the target number is an expression
}

// In "w" mode the file holds plain rows joined by CRLF, and the empty last field leaves a trailing
// comma. In "wc" mode the stored bytes differ from that plain text, yet reading with "rc" gives
// back the same values. csveof is 0 after the first row and 1 after the last.
TEST(Utility, CsvRoundTripWithCrLfRows) {
  for (std::string mode : {"w", "wc"}) {
    std::string rmode = mode == "w" ? "r" : "rc";
    auto r = run_script(game_body("csvopen \"t.csv\",\"" + mode + "\"\ncsvwrite 1,\"abc\"\ncsvwrite 2,\"d\x82\x2C" "f\",\"\"\ncsvclose\n"
                                  "csvopen \"t.csv\",\"" + rmode + "\"\ncsvread %0,$0\ncsveof %5\ncsvread %1,$1,$2\ncsveof %6\ncsvclose\n"
                                  "readfile $3,\"t.csv\""),
                          {});
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.num(0), 1);
    EXPECT_EQ(r.str(0), "abc");
    EXPECT_EQ(r.num(1), 2);
    EXPECT_EQ(r.str(1), "d\x82\x2C" "f");  // the comma inside the double-byte character stays
    EXPECT_EQ(r.num(5), 0);
    EXPECT_EQ(r.num(6), 1);
    if (mode == "w") EXPECT_EQ(r.str(3), "1,abc\r\n2,d\x82\x2C" "f,");
    else EXPECT_NE(r.str(3).substr(0, 5), "1,abc");
  }
}

TEST(Utility, CsvWritesAliasesAndReadsNumbersWithBlanks) {
  RunOptions o;
  o.files = {{"in.csv", " 12 ,\t-3\r\nx"}};
  // On read, blanks and a tab around numbers are ignored, and the last row ends at the end of the
  // file without CRLF. On write, aliases expand inside values and expressions, so -n gives -7.
  auto r = run_script("*define\nstralias who,\"me\"\nnumalias n,7\ngame\n*start\ncsvopen \"in.csv\",\"r\"\n"
                      "csvread %0,%1,$1\ncsvclose\ncsvopen \"out.csv\",\"w\"\ncsvwrite who,n,-n\ncsvclose\n"
                      "readfile $0,\"out.csv\"\nend\n",
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 12);
  EXPECT_EQ(r.num(1), -3);
  EXPECT_EQ(r.str(1), "x");
  // The text readfile returns for the written row has no line break after it.
  EXPECT_EQ(r.str(0), "me,7,-7");
}

TEST(Utility, FilesIniAndRegistry) {
  RunOptions o;
  o.files = {{"conf.ini", "; comment\n[Main]\nName = \"Alice\" \n[Other]\nName=Bob\n"},
             {"registry.ini", "[Software\\Maker\\Game]\nInstallDir=C:\\Game\n"},
             {"note.txt", std::string("hello\0world", 11)}};
  // getini matches section and key names regardless of case ("main"/"name" find [Main] Name) and
  // strips the quotes and blanks around a value. A missing section gives an empty string.
  auto r = run_script(game_body("getini $0,\"conf.ini\",\"main\",\"name\":getini $1,\"conf.ini\",\"Other\",\"Name\"\n"
                                "getini $2,\"conf.ini\",\"None\",\"Name\":getreg $3,\"Software\\Maker\\Game\",\"InstallDir\"\n"
                                "getreg $4,\"Software\\None\",\"X\":readfile $5,\"note.txt\":fileexist %0,\"note.txt\"\n"
                                "fileexist %1,\"none.txt\":filecreate \"made.txt\":fileexist %2,\"made.txt\"\n"
                                "fileremove \"made.txt\":fileexist %3,\"made.txt\":mov $6,\"keep\":readfile $6,\"none.txt\""),
                    o);
  // getreg looks up registry.ini with the key path as the section. readfile stops at the NUL byte,
  // so only "hello" arrives. readfile on a missing file leaves the variable at "keep".
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(0), "Alice");
  EXPECT_EQ(r.str(1), "Bob");
  EXPECT_EQ(r.str(2), "");
  EXPECT_EQ(r.str(3), "C:\\Game");
  EXPECT_EQ(r.str(4), "");
  EXPECT_EQ(r.str(5), "hello");
  EXPECT_EQ(r.str(6), "keep");
  EXPECT_EQ(r.num(0), 1);
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.num(2), 1);
  EXPECT_EQ(r.num(3), 0);
}

TEST(Utility, ModeCommandsAndCaption) {
  // Each mode command sets its matching flag. The caption, mouse and window commands only need to
  // run without error in a headless run.
  auto r = run_script(game_body("ctrlalt:usewheel:useescspc:nodv:noloaderror:mode_lumiro:mode_pelka:mode_ext\n"
                                "caption \"x\":versionstr \"a\",\"b\":movemousecursor 3,4:minimizewindow"));
  ASSERT_TRUE(r.ok()) << describe(r);
  const Engine& e = *r.engine;
  EXPECT_TRUE(e.app.ctrlalt);
  EXPECT_TRUE(e.script.modes.usewheel && e.script.modes.useescspc && e.script.modes.nodv);
  EXPECT_TRUE(e.script.modes.noloaderror && e.script.modes.lumiro && e.script.modes.pelka);
  EXPECT_EQ(e.script.version_line2, "b");
}

TEST(Utility, WinexecWaitsForTheProgram) {
  const bool stray_before = std::filesystem::exists("ran.txt");
  RunOptions o;
  // winexec with flag 1 must finish the program before fileexist runs on the next command.
  o.before_run = [](Engine& e) { e.options.allow_shell = true; };  // headless runs start programs only so
  auto r = run_script(game_body("winexec \"touch ran.txt\",1:fileexist %0,\"ran.txt\""), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 1);  // the program ran in the game folder and ended before the script went on
  // The game folder is the test's own temporary folder; nothing lands in the current folder.
  EXPECT_TRUE(std::filesystem::exists(r.engine->app.program_dir + "ran.txt"));
  // The current folder is only checked when no earlier ran.txt was there, so a leftover file
  // cannot fail the test.
  if (!stray_before) {
    EXPECT_FALSE(std::filesystem::exists("ran.txt"));
  }
}

std::string cursor_file() {
  // A 2 × 2 cursor, 32 bits per pixel without alpha, hot spot (1, 0); the AND mask makes (0, 0) clear.
  std::string f = std::string("\0\0\2\0\1\0", 6);
  std::string dib;
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // BITMAPINFOHEADER: size 40, width 2, height 4 (colour rows plus mask rows, twice the image
  // height), one plane, 32 bits, all other fields zero.
  dib += u32(40) + u32(2) + u32(4) + u16(1) + u16(32) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0);
  // Bottom-up colour rows: bottom row red, blue; top row green, white.
  dib += std::string("\0\0\xff\0\xff\0\0\0", 8) + std::string("\0\xff\0\0\xff\xff\xff\0", 8);
  // AND mask rows (bottom-up, 4 bytes each): bottom row opaque, top row first pixel clear.
  dib += std::string("\0\0\0\0", 4) + std::string("\x80\0\0\0", 4);
  // Directory entry: 2 × 2, no palette, hot spot x = 1 and y = 0 in the two 16-bit fields, then
  // data size and offset 22 (6-byte header plus 16-byte entry).
  f += std::string{2, 2, 0, 0} + u16(1) + u16(0) + u32(uint32_t(dib.size())) + u32(22);
  return f + dib;
}

TEST(Utility, CursorFilesDecode) {
  CursorImage img;
  ASSERT_TRUE(decode_cursor(cursor_file(), &img));
  EXPECT_EQ(img.width, 2);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(img.hot_x, 1);
  EXPECT_EQ(img.hot_y, 0);
  // Expected BGRA, top row first: the decoder flips bottom-up rows and takes alpha from the AND
  // mask. The masked top-left green pixel keeps its colour with alpha 0; the rest are opaque.
  std::vector<uint8_t> want = {0, 0xff, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0xff};
  EXPECT_EQ(img.bgra, want);
  // An animated cursor shows its first frame.
  std::string icon = cursor_file();
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // An animated cursor wraps the same file as an icon chunk inside a "fram" LIST after an anih
  // chunk of 4 filler bytes, all in a RIFF "ACON" container.
  std::string list = "fram" + std::string("icon") + u32(uint32_t(icon.size())) + icon;
  std::string ani = "ACON" + std::string("anih") + u32(4) + "abcd" + "LIST" + u32(uint32_t(list.size())) + list;
  ani = "RIFF" + u32(uint32_t(ani.size())) + ani;
  CursorImage a;
  ASSERT_TRUE(decode_cursor(ani, &a));
  EXPECT_EQ(a.bgra, want);
  EXPECT_FALSE(decode_cursor("garbage", &a));
}

TEST(Utility, MousecursorCommand) {
  RunOptions o;
  o.files = {{"arrow.cur", cursor_file()}};
  // mousecursor loads the file from the game folder and sets custom_cursor; "off" clears it again.
  auto r = run_script(game_body("mousecursor \"arrow.cur\":mov %0,1"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_TRUE(r.engine->script.custom_cursor);
  auto off = run_script(game_body("mousecursor \"arrow.cur\":mousecursor off"), o);
  ASSERT_TRUE(off.ok()) << describe(off);
  EXPECT_FALSE(off.engine->script.custom_cursor);
}

TEST(Utility, Errors) {
  const ErrorCase cases[] = {
      {"itoa %0,1", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"itoa2 %0,1", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"atoi $0,\"1\"", "構文エラー", "atoiの第一引数は数字変数です。"},
      {"len $0,\"1\"", "構文エラー", "lenの第一引数は数字変数です。"},
      {"mid %0,\"1\",0,1", "構文エラー", "midの第一引数は文字変数です。"},
      {"rnd $0,1", "構文エラー", "rndの第一引数は数字変数です。"},
      {"rnd2 $0,1,2", "構文エラー", "rnd2の第一引数は数字変数です。"},
      {"sin $0,1", "構文エラー", "sinの第一引数は数字変数です。"},
      {"cos $0,1", "構文エラー", "cosの第一引数は数字変数です。"},
      {"tan $0,1", "構文エラー", "tanの第一引数は数字変数です。"},
      {"split \"a\",\"ab\",$0", "エラー", "splitの分割文字は一文字です"},
      {"split \"a\",\",\",?0", "エラー", "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
      {"csvopen \"x.csv\",\"w\":csvopen \"y.csv\",\"w\"", "エラー", "CSVファイルを二つ同時に開こうとしました。"},
      {"csvopen \"missing.csv\",\"r\"", "エラー", "csvファイルが開けません。"},
      {"csvread %0", "エラー", "csvファイルを開いていません。"},
      {"csvwrite 1", "エラー", "csvファイルを開いていません。"},
      {"csvopen \"x.csv\",\"w\":csvread ?0", "エラー", "csvreadの指定が間違っています。"},
      {"csvopen \"x.csv\",\"w\":csvwrite unknown", "エラー", "csvwriteの指定が間違っています。"},
      {"csveof $0", "構文エラー", "csveofの第一引数は数字変数です。"},
      {"fileexist $0,\"a\"", "エラー", "fileexistの第一引数は数字変数です。"},
      {"labelexist $0,*a", "エラー", "labelexistの第一引数は数字変数です。"},
      {"readfile %0,\"a\"", "構文エラー", "readfileの第一引数は文字変数です。"},
      {"date $0,%1,%2", "構文エラー", "dateの第一引数は数字変数です。"},
      {"date %0,$1,%2", "構文エラー", "dateの第ニ引数は数字変数です。"},
      {"time $0,%1,%2", "構文エラー", "timeの第一引数は数字変数です。"},
      {"time %0,$1,%2", "構文エラー", "timeの第ニ引数は数字変数です。"},
      {"getreg %0,\"a\",\"b\"", "構文エラー", "getregの第一引数は文字変数です。"},
      {"getini %0,\"a\",\"b\",\"c\"", "構文エラー", "getiniの第一引数は文字変数です。"},
      {"getversion $0", "構文エラー", "getversionの第一引数は数字変数です。"},
      {"mousecursor \"none.cur\"", "エラー", "カーソルファイルが見つかりません。"},
      {"mousecursor on", "エラー", "mousecursorのパラメータは、offかファイル名です。"},
  };
  // Each case runs fresh, so earlier opens such as a CSV file cannot leak into the next one.
  for (const auto& c : cases) expect_error(c);
  // testfunc raises an error whose title and message are the same text.
  auto r = run_script(game_body("testfunc"));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->title, r.error->message);
}

}  // namespace
}  // namespace kv::test
