// Display lines and waits handed to a `textgosub` routine: after the routine returns, the rest of the
// line is shown exactly once, also when the line had `$n` / `%n` expansions or end marks.
#include <gtest/gtest.h>

#include "script/display_line.h"
#include "script_test_util.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0", I = "\x82\xa2", KA = "\x82\xa9", KI = "\x82\xab", KU = "\x82\xad";
const std::string MARU = "\x81\x42";  // the clickstr character
const std::string N12345 = "\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54";  // 12345 in full-width digits

struct Case {
  std::string settings;  // commands before the line
  std::string line;
  std::string shown;      // the page text after the line
  int routine_calls;
  std::string last_seen;  // the page text when the routine ran the last time
};

TEST(DisplayLine, TextgosubResumesTheLineAfterTheWait) {
  const Case cases[] = {
      // Literal text after an expansion: the byte count of the expanded line is not the script's.
      {"", A + MARU + "%1" + I, A + MARU + N12345 + I, 1, A + MARU},
      {"", "%1" + A + MARU + "$2" + I + MARU + KA, N12345 + A + MARU + "xy" + I + MARU + KA, 2,
       N12345 + A + MARU + "xy" + I + MARU},
      // A wait inside an expansion: its rest is shown once, not read again from the variable.
      {"", "$1" + KU, KA + MARU + KI + KU, 1, KA + MARU},
      {"", A + MARU + "$1$1", A + MARU + KA + MARU + KI + KA + MARU + KI, 3, A + MARU + KA + MARU + KI + KA + MARU},
      // The end mark of linepage is not part of the script line.
      {"linepage\n", A + MARU + I, "", 2, A + MARU + I},
  };
  for (const Case& c : cases) {
    auto r = run_script(game_body("textspeed 0\nclickstr \"" + MARU + "\",0\ntextgosub *tg\nmov %1,12345\n"
                                  "mov $1,\"" + KA + MARU + KI + "\"\nmov $2,\"xy\"\n" + c.settings + c.line +
                                  "\ngettext $8\nend\n*tg\nadd %9,1\ngettext $7\ntexec\nreturn\n"));
    ASSERT_TRUE(r.ok()) << c.line << "\n" << describe(r);
    EXPECT_EQ(r.str(8), c.shown) << c.line;
    EXPECT_EQ(r.num(9), c.routine_calls) << c.line;
    EXPECT_EQ(r.str(7), c.last_seen) << c.line;
  }
}

TEST(DisplayLine, PositionsOfTheCollectedLine) {
  auto run = run_script(game_body(""));
  Engine& e = *run.engine;
  e.vars.num[1] = 7;
  e.vars.str[1] = "ab";
  e.script.buffer = "x%1 y$1{%1}z\n";
  e.script.pos = 0;
  std::string line = collect_display_line(e);
  ASSERT_EQ(line, "x\x82\x56y" "ab{%1}z");
  e.script.display_line_data = line.data();
  const std::pair<size_t, int32_t> expected[] = {
      {0, 0},   // x
      {1, 1},   // the start of the %1 expansion reads it again
      {3, 4},   // y (the blank after %1 belongs to the term)
      {4, 5},   // $1
      {6, 7},   // {
      {10, 11}, // z
      {11, 12}, // the end of the line
  };
  for (auto [index, pos] : expected) EXPECT_EQ(display_line_resume(e, line, index), pos) << index;
  EXPECT_EQ(e.script.resume_pos, -1);
  // Inside the "ab" of $1: after the term, with the rest kept for the next line collected there.
  EXPECT_EQ(display_line_resume(e, line, 5), 7);
  EXPECT_EQ(e.script.resume_text, "b");
  e.script.pos = 7;
  EXPECT_EQ(collect_display_line(e), "b{%1}z");
  // A line the run loop did not collect moves back by its byte count.
  end_display_line(e);
  e.script.pos = 12;
  EXPECT_EQ(display_line_resume(e, "abc", 1), 10);
}

}  // namespace
}  // namespace kv::test
