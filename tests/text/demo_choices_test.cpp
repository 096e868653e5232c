// The demo's choice and picture-button screen, run headless with the demo's own script and pictures.
#include <gtest/gtest.h>

#include "archive/file_resolver.h"
#include "support/harness.h"

namespace kv::test {
namespace {

RunResult run_demo_choices(const std::string& input) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo/";
  RunOptions o;
  for (const char* name : {"55.txt", "pics/button1.bmp", "pics/button2.bmp", "pics/button3.bmp"}) {
    auto bytes = read_whole_file(demo + name);
    EXPECT_TRUE(bytes) << name;
    if (bytes) o.files[name] = *bytes;
  }
  o.input = input;
  o.exit_after_ms = 60000;
  return run_script(";mode800\n*define\ngame\n*start\ngosub *demo_choices\nend\n", o);
}

TEST(DemoChoices, ChoiceAndPictureButtons) {
  struct Case {
    const char* what;
    const char* input;
    int32_t road, button;
  };
  // Options on lines 1 and 2 of the window (y 440 and 484); buttons at x 200, 352, 504, y 220.
  const Case cases[] = {
      {"mouse", "at 1500 click 80 500\nat 4000 click 560 250\nat 6000 click", 2, 3},
      {"keys", "at 1500 key down\nat 1700 key enter\nat 4000 move 250 250\nat 4500 key enter\nat 6000 click", 1, 1},
      {"a click beside the buttons", "at 1500 click 80 450\nat 4000 click 320 250\nat 6000 click", 1, 0},
  };
  for (const Case& c : cases) {
    auto r = run_demo_choices(c.input);
    ASSERT_TRUE(r.ok()) << c.what << ": " << describe(r);
    EXPECT_EQ(r.num(10), c.road) << c.what;
    EXPECT_EQ(r.num(11), c.button) << c.what;
  }
}

}  // namespace
}  // namespace kv::test
