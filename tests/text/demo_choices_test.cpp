// The demo story's choice of road and the telescope's picture buttons, run headless with the demo's own
// script and pictures.
#include <gtest/gtest.h>

#include "archive/file_resolver.h"
#include "support/harness.h"

namespace kv::test {
namespace {

RunResult run_demo_choices(const std::string& input, int32_t lang) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo/";
  RunOptions o;
  for (const char* name : {"55.txt", "pics/button1.bmp", "pics/button2.bmp", "pics/button3.bmp"}) {
    auto bytes = read_whole_file(demo + name);
    EXPECT_TRUE(bytes) << name;
    if (bytes) o.files[name] = *bytes;
  }
  o.input = input;
  o.exit_after_ms = 60000;
  // The story's text window (0.txt): options on its lines 0 and 1, y 444 and 478.
  return run_script(";mode800\n*define\nnumalias lang,100\ngame\n*start\nmov %lang," + std::to_string(lang) +
                        "\nsetwindow 56,444,26,4,24,24,2,10,20,0,1,#505088,20,414,779,589\n"
                        "gosub *road_choice\ngosub *telescope\nend\n",
                    o);
}

TEST(DemoChoices, RoadChoiceAndTelescopeButtons) {
  struct Case {
    const char* what;
    int32_t lang;
    const char* input;
    int32_t road, button;
  };
  // Buttons at x 200, 352, 504, y 220, 96 x 64 each.
  const Case cases[] = {
      {"mouse", 0, "at 1500 click 80 490\nat 4000 click 560 250\n", 2, 3},
      {"keys", 0, "at 1500 key down\nat 1700 key enter\nat 4000 move 250 250\nat 4500 key enter\n", 1, 1},
      {"a click beside the buttons", 0, "at 1500 click 80 450\nat 4000 click 320 250\n", 1, 0},
      {"English options", 1, "at 1500 click 80 490\nat 4000 click 400 250\n", 2, 2},
  };
  for (const Case& c : cases) {
    auto r = run_demo_choices(c.input, c.lang);
    ASSERT_TRUE(r.ok()) << c.what << ": " << describe(r);
    EXPECT_EQ(r.num(10), c.road) << c.what;
    EXPECT_EQ(r.num(11), c.button) << c.what;
    // The button captions are gone with the buttons.
    EXPECT_FALSE(r.engine->graphics.sprites[14].defined()) << c.what;
  }
}

}  // namespace
}  // namespace kv::test
