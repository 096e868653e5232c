// Every way a run ends goes through the exit sequence: the player's files are written and the private
// temporary folder is removed, also when the run is stopped by a failure that is no script error.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/harness.h"
#include "support/test_platform.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// A backend whose message box fails the way a broken file system or display fails: with an exception
// that is no script error.
class FailingBoxPlatform final : public TestPlatform {
 public:
  platform::BoxAnswer message_box(const std::string&, const std::string&, platform::BoxButtons,
                                  platform::BoxIcon) override {
    throw std::runtime_error("the box cannot be shown");
  }
};

TEST(ExitPaths, AFailureThatIsNoScriptErrorStillEndsThroughTheExitSequence) {
  struct Case {
    const char* what;
    const char* body;
    bool failing_box;  // else the clock's poll fails during a wait
  } cases[] = {
      {"while the script waits", "mov %1,5\nwait 1000", false},
      {"while the error report is shown", "mov %1,5\nnot_a_command", true},
  };
  for (const Case& c : cases) {
    RunOptions o;
    if (c.failing_box) o.make_platform = [] { return std::make_unique<FailingBoxPlatform>(); };
    std::string temp_dir;
    o.before_run = [&](Engine& e) {
      temp_dir = e.app.temp_dir;
      if (!c.failing_box)
        e.platform.set_poll_probe([](uint32_t now) {
          if (now >= 200) throw fs::filesystem_error("cannot read", std::make_error_code(std::errc::io_error));
        });
    };
    RunResult r;
    ASSERT_NO_THROW(r = run_script(game_body(c.body), o)) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.num(1), 5) << c.what;
    // The exit sequence ran: the temporary folder is gone and the environment file was written.
    ASSERT_FALSE(temp_dir.empty());
    EXPECT_FALSE(fs::exists(temp_dir)) << c.what;
    EXPECT_TRUE(r.engine->app.temp_dir.empty()) << c.what;
    EXPECT_TRUE(fs::exists(r.dir->path() + "/envdata")) << c.what;
  }
}

}  // namespace
}  // namespace kv::test
