// The static script check: each kind of finding in a small game folder, and none in the demo game.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "archive/archive_writer.h"
#include "check/script_check.h"
#include "support/run_command.h"
#include "support/harness.h"

namespace kv::test {
namespace {

struct CheckRun {
  int status = -1;
  std::string out;
};

CheckRun check_folder(const std::string& dir) {
  std::string cmd = std::string(KV_BINARY) + " --check '" + dir + "' 2>/dev/null";
  CommandRun run = run_command(cmd);
  return CheckRun{run.status, std::move(run.out)};
}

TEST(ScriptCheck, ReportsEachKindOfFindingWithFileAndLine) {
  TempDir dir;
  dir.write("0.txt",
            "*define\n"                                   // 1
            "defsub greet\n"                              // 2
            "game\n"                                      // 3
            "*start\n"                                    // 4
            "greet\n"                                     // 5: user-defined, known
            "frobnicate 1,2\n"                            // 6: unknown command
            "goto *nowhere\n"                             // 7: label not defined
            "*start\n"                                    // 8: label defined twice
            "for %1=1 to 3\n"                             // 9: for without next
            "lsp 1,\":a;pics\\missing.bmp\",0,0\n"        // 10: picture not found
            "lsp 2,\":a;pics\\here.bmp\",0,0\n"           // 11: found (another case)
            "dwave 1,\"se\\gone.wav\"\n"                  // 12: sound not found
            "wait\n"                                      // 13: wrong argument count
            "select \"one\",*start,\n"                    // 14: options continue on the next line
            "       \"two\",*greet\n"                     // 15
            "next\n"                                      // 16: closes the for
            "next\n"                                      // 17: next without for
            "if %1==2 gosub *lost\n"                      // 18: label in an if's command
            "mov %2,3 * 4 :wait 1 ;comment *notalabel\n"  // 19: fine
            "あいう*nolabel\n"                             // 20: display text
            "`Hi, you *bqtext: a; b \"q\" goto *bqgoto\n"   // 21: single-byte text line
            "select `Yes`,*start,`No, *no`,*bqmissing\n"  // 22: backquote options
            "mov $1,`a,b:c;d`:wait 1\n"                   // 23: backquote literal with , : ;
            "end\n"
            "*greet\n"
            "return\n");
  dir.write("2.txt", "dvmissing001\n");
  dir.write("PICS/HERE.BMP", "BM");
  CheckRun r = check_folder(dir.path());
  EXPECT_EQ(r.status, 1) << r.out;
  const char* expected[] = {
      "0.txt:6: unknown command 'frobnicate'",
      "0.txt:7: label *nowhere is not defined",
      "0.txt:8: label *start is defined twice (first at 0.txt:4)",
      "0.txt:10: picture file \"pics\\missing.bmp\" not found",
      "0.txt:12: sound file \"se\\gone.wav\" not found",
      "0.txt:13: 'wait' takes 1 argument, 0 given",
      "0.txt:17: 'next' without 'for'",
      "0.txt:18: label *lost is not defined",
      "0.txt:22: label *bqmissing is not defined",
      "2.txt:1: voice file \"voice\\missing001.wav\" not found",
  };
  for (const char* line : expected) EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("here.bmp"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("notalabel"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("nolabel"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("0.txt:14"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("0.txt:19"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("0.txt:21"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("0.txt:23"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("*no "), std::string::npos) << r.out;
  // The open for of line 9 is closed by line 16, so no finding names it.
  EXPECT_EQ(r.out.find("0.txt:9"), std::string::npos) << r.out;
}

// Commands that follow a finished argument on the same line start a new statement, as the engine
// reads them: no count or for/next findings for these lines.
TEST(ScriptCheck, CommandsAfterAnArgumentOnTheSameLine) {
  TempDir dir;
  dir.write("0.txt",
            "*define\ngame\n*start\n"
            "if %5 = 1 mov %0,7 mov %1,8\n"
            "for %2 = 1 to 3 : inc %3 next\n"
            "for %2 = 1 to 9 step 2\nmov %4,%4 mod 3 add %4,1\nnext\n"
            "inc %3 frobnicate\n"
            "end\n");
  CheckRun r = check_folder(dir.path());
  EXPECT_EQ(r.out, "0.txt:9: unknown command 'frobnicate'\n");
  EXPECT_EQ(r.status, 1);
}

// Forms the engine tolerates or stops at: a string without its closing quote (a note: the script
// stays clean), variables beyond the range, and '?' or '%' in a double-byte display line where the
// engine reads a variable.
TEST(ScriptCheck, OpenStringsVariablesOutOfRangeAndMarksInText) {
  TempDir dir;
  dir.write("0.txt",
            "*define\n"                                               // 1
            "versionstr \"Title ver1.000\",\"created by Someone\n"     // 2: note
            "game\n*start\n"                                           // 3, 4
            "mov %9001,1:mov $65535,\"x\":mov %65536,1\n"               // 5: only the last
            "if %70000 == 1 mov $0,\"%99999\"\n"                        // 6: the condition's variable
            "\x82\xa0\x82\xa2?\x82\xa4\n"                                // 7: '?' read as a variable
            "\x82\xa0%1\x82\xa2?2\x82\xa4{?}!s%5\n"                      // 8: fine
            "`Which one? 100%\\\n"                                    // 9: single-byte line, fine
            "\x82\xa0%\n"                                               // 10: '%' read as a variable
            "end\n");
  CheckRun r = check_folder(dir.path());
  EXPECT_EQ(r.out,
            "0.txt:2: note: the string has no closing quote; it ends at the line end\n"
            "0.txt:5: variable %65536 is out of range (0 … 65535)\n"
            "0.txt:6: variable %70000 is out of range (0 … 65535)\n"
            "0.txt:7: '?' in display text is read as a variable; write it full-width or in a line that starts "
            "with a backquote\n"
            "0.txt:10: '%' in display text is read as a variable; write it full-width or in a line that starts "
            "with a backquote\n");
  EXPECT_EQ(r.status, 1);
  // A note alone leaves the script clean.
  dir.write("0.txt", "*define\nversionstr \"a\",\"b\ngame\n*start\nend\n");
  r = check_folder(dir.path());
  EXPECT_EQ(r.out, "0.txt:2: note: the string has no closing quote; it ends at the line end\n");
  EXPECT_EQ(r.status, 0);
}

// Findings are placed from the line ends counted once; the place is the one an error report names,
// in every numbered file.
TEST(ScriptCheck, LineIndexAgreesWithTheErrorReport) {
  TempDir dir;
  dir.write("0.txt", "*define\ngame\n*start\ngoto *two\n\n");
  dir.write("1.txt", "\n\nmov %0,1\n");
  dir.write("3.txt", "*two\nmov %1,2\n\nend");
  auto r = run_game(dir.path());
  ASSERT_TRUE(r.ok()) << describe(r);
  const Engine& e = *r.engine;
  const LineIndex lines(e);
  for (int32_t pos = 0; pos <= int32_t(e.script.buffer.size()); ++pos) {
    const ScriptLocation want = locate(e, pos), got = lines.locate(pos);
    ASSERT_EQ(got.file, want.file) << pos;
    ASSERT_EQ(got.line, want.line) << pos;
  }
}

TEST(ScriptCheck, Utf8ScriptsAndTheirFileNames) {
  TempDir dir;
  dir.write("0.utf",
            "*define\n"                                       // 1
            "game\n"                                          // 2
            "*start\n"                                        // 3
            "日本語のテキスト、*ではない: ; ,@\n"             // 4: display text
            "lsp 1,\"画像\\表示.png\",0,0\n"                 // 5: found
            "lsp 2,\"画像\\ない.png\",0,0\n"                 // 6: missing
            "select \"はい\",*start,`いいえ`,*いいえ\n"        // 7: a label that is no word: not checked
            "goto *行き先\n"                                  // 8
            "wait\n"                                          // 9: wrong count
            "end\n");
  dir.write("画像/表示.png", "PNG");
  CheckRun r = check_folder(dir.path());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out,
            "0.utf:6: picture file \"画像\\ない.png\" not found\n"
            "0.utf:9: 'wait' takes 1 argument, 0 given\n")
      << r.out;
}

TEST(ScriptCheck, DemoGameIsClean) {
  CheckRun r = check_folder(std::string(KV_SOURCE_DIR) + "/demo");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(ScriptCheck, FilesInArchivesCount) {
  // The demo's badge picture lives only in arc.kva.
  TempDir dir;
  dir.write("0.txt", "*define\nkva\ngame\n*start\nlsp 1,\":c;pics\\badge.bmp\",0,0\nend\n");
  std::FILE* in = std::fopen((std::string(KV_SOURCE_DIR) + "/demo/arc.kva").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::string bytes;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) bytes.append(buf.data(), n);
  std::fclose(in);
  dir.write("arc.kva", bytes);
  CheckRun r = check_folder(dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(ScriptCheck, ScreenCommandsTakeTheirEffect) {
  struct Case {
    const char* line;
    const char* finding;  // empty: none
  } cases[] = {
      {"bg \"x.bmp\"", "'bg' takes 2 to 4 arguments, 1 given"},
      {"bg black", "'bg' takes 2 to 4 arguments, 1 given"},
      {"print 1,2,3,4", "'print' takes 1 to 3 arguments, 4 given"},
      {"ld c,\"x.bmp\"", "'ld' takes 3 to 5 arguments, 2 given"},
      {"cl c", "'cl' takes 2 to 4 arguments, 1 given"},
      {"bg black,1", ""},
      {"bg \"x.bmp\",10,500", ""},
      {"print 18,500,\"x.bmp\"", ""},
      {"ld c,\"x.bmp\",1", ""},
      {"cl a,2,300", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("x.bmp", "BM");
    dir.write("0.txt", std::string("*define\ngame\n*start\n") + c.line + "\nend\n");
    CheckRun r = check_folder(dir.path());
    const std::string want = *c.finding ? std::string("0.txt:4: ") + c.finding + "\n" : "";
    EXPECT_EQ(r.out, want) << c.line;
    EXPECT_EQ(r.status, *c.finding ? 1 : 0) << c.line;
  }
}

TEST(ScriptCheck, ArchivesOfTheDefineBlockSettingsCount) {
  // The define block's settings decide which archives the engine reads; the check must read the same.
  struct Case {
    const char* settings;
    const char* archive;
    size_t prefix;
  } cases[] = {
      {"kv2", "arc.kva", 1},
      {"kv3", "arc.kva", 2},
      {"kva\nkvadir \"data\\\"", "data/arc.kva", 0},
      {"kva\naddkvadir \"extra\"", "extra/arc.kva", 0},
  };
  for (const Case& c : cases) {
    auto arc = build_archive({{"pics\\pic.bmp", 0, "not looked at"}}, c.prefix);
    ASSERT_TRUE(arc);
    TempDir dir;
    dir.write("0.txt", std::string("*define\n") + c.settings + "\ngame\n*start\nlsp 1,\":c;pics\\pic.bmp\",0,0\nend\n");
    dir.write(c.archive, *arc);
    CheckRun r = check_folder(dir.path());
    EXPECT_EQ(r.status, 0) << c.settings << "\n" << r.out;
  }
}

}  // namespace
}  // namespace kv::test
