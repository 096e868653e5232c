// A terminating signal ends the game as a confirmed close does, without asking. Each case runs in a
// child process: the signal flag stays set for the rest of a process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "support/harness.h"

namespace kv::test {
namespace {

// Runs a game that keeps the global variable 200 and waits for ever; `signal` is raised at 500 ms.
// Exits 0 when the run ended soon after, with status 0, no box shown and the global variables
// written; 1 otherwise.
[[noreturn]] void run_until_signal(int signal) {
  platform::catch_termination_signals();
  RunOptions o;
  o.before_run = [signal](Engine& e) {
    e.platform.set_poll_probe([signal, raised = false](uint32_t now) mutable {
      if (now >= 500 && !raised) {
        raised = true;
        std::raise(signal);
      }
    });
  };
  auto r = run_script("*define\nglobalon\ngame\n*start\nmov %200,77\n*l\nwait 100\ngoto *l\n", o);
  bool ok = r.status == 0 && !r.error && r.boxes().empty() && r.engine->platform.now_ms() < 700 &&
            std::filesystem::exists(r.dir->path() + "/gloval.sav");
  std::exit(ok ? 0 : 1);
}

TEST(TerminationDeathTest, SignalsEndTheGameThroughTheExitSequenceWithoutAsking) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    EXPECT_EXIT(run_until_signal(sig), ::testing::ExitedWithCode(0), "") << "signal " << sig;
}

}  // namespace
}  // namespace kv::test
