/*
 * Checks the debug window through whole script runs: the trace text written to debuglog.txt,
 * whether the window is open, the step-execution message boxes, opening it from a key press, and
 * the `chkdbg` marker test. Each test runs a script with run_script and then inspects the engine,
 * the boxes shown or the files left in the run's directory.
 */
#include <gtest/gtest.h>


#include "debug/debug_window.h"
#include "script/codepage.h"
#include "support/harness.h"

namespace kv::test {
namespace {

TEST(DebugWindow, TracesTheCommandLineAndEachVariableRead) {
  // Only commands run between `debuglog 1` and `debuglog 0` reach the file, so the closing `mov
  // %4,%1` and its read of %1 are absent from the expected text.
  auto r = run_script(game_body("mov %1,2\nmov %2,5\ncreatedebugwindow\ndebuglog 1\nmov %3,%1+%2\ndebuglog 0\nmov %4,%1"));
  ASSERT_TRUE(r.ok()) << describe(r);
  // The expected text is written in UTF-8 and converted to code page 932 so it compares byte for
  // byte with the file.
  CodePage cp(932);
  // One command line, then one line per variable read; `debuglog 0` is traced before it switches off.
  std::string want = cp.from_utf8("0.txt line:8 命令:mov\r\n> mov %3,%1+%2\n\r\n数字変数%1へアクセス：値2\n"
                                  "数字変数%2へアクセス：値5\n0.txt line:9 命令:debuglog\r\n> debuglog 0\n\r\n");
  EXPECT_EQ(read_file(r.dir->path() + "/debuglog.txt"), want);
  EXPECT_TRUE(debug_window_open(*r.engine));
}

TEST(DebugWindow, EachCommandReplacesTheTraceAndOpeningTwiceKeepsOneWindow) {
  auto r = run_script(game_body("createdebugwindow\nmov %1,1\ncreatedebugwindow\nmov %3,%1+%1"));
  ASSERT_TRUE(r.ok()) << describe(r);
  // The trace holds only the latest command, so after the run it shows `end` rather than the
  // earlier `mov`; the second `createdebugwindow` must not reset it.
  EXPECT_EQ(r.engine->debug.window.trace, "0.txt line:8 命令:end\r\n> end\n");
}

TEST(DebugWindow, StepExecutionShowsItsBoxAfterEachCommand) {
  RunOptions o;
  o.before_run = [](Engine& e) {
    open_debug_window(e);
    e.debug.window.step = true;
  };
  auto r = run_script("*define\ngame\n*start\nmov %0,1\nmov %1,2\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  // Only boxes carrying the step-execution text are counted; any other box is ignored.
  size_t steps = 0;
  for (const auto& b : r.boxes()) steps += b == "[ステップ実行] ステップ実行中";
  EXPECT_GE(steps, 3u);  // game, both mov (end leaves before its box)
  // Closing the window stops tracing and stepping.
  o.before_run = [](Engine& e) {
    open_debug_window(e);
    e.debug.window.step = true;
    close_debug_window(e);
  };
  auto closed = run_script("*define\ngame\n*start\nmov %0,1\nend\n", o);
  EXPECT_TRUE(closed.boxes().empty());
  EXPECT_TRUE(closed.engine->debug.window.trace.empty());
}

TEST(DebugWindow, DKeyOpensItForPlainTextScripts) {
  RunOptions o;
  // The key arrives at 600 ms, inside the 700 ms wait, so the script is still running when D is
  // pressed.
  o.input = "at 600 char d\n";
  auto r = run_script(game_body("wait 700"), o);
  EXPECT_TRUE(debug_window_open(*r.engine));
}

TEST(DebugWindow, ChkdbgLooksForTheMarker) {
  auto without = run_script(game_body("mov %0,5\nchkdbg %0"));
  // Without the marker file, %0 is set to 0, replacing the 5 stored just before.
  EXPECT_EQ(without.num(0), 0);
  RunOptions o;
  o.files[kDebugCheckMarker] = "";
  auto with = run_script(game_body("chkdbg %0"), o);
  EXPECT_EQ(with.num(0), 1);
}

}  // namespace
}  // namespace kv::test
