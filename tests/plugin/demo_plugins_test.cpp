// The demo's plug-in scenes run headless with the sample plug-ins: the snow, the die and the wipe.
#include <gtest/gtest.h>

#include "archive/file_resolver.h"
#include "graphics/graphics_fixture.h"
#include "plugin/plugin_fixture.h"

namespace kv::test {
namespace {

TEST(DemoPlugins, SnowDieAndWipeRun) {
  auto tour = read_whole_file(std::string(KV_SOURCE_DIR) + "/demo/80.txt");
  ASSERT_TRUE(tour);
  auto chime = read_whole_file(std::string(KV_SOURCE_DIR) + "/demo/sound/chime.wav");
  ASSERT_TRUE(chime);
  PluginGame game(";mode800\n*define\ngosub *demo_plugins_define\ngame\n*start\ngosub *snow_begin\n"
                  "gosub *snow_heavy\nwait 500\ngosub *throw_die\ngosub *snow_end\nend\n",
                  {{"80.txt", *tour},
                   {"snow.so", sample_plugin("snow")},
                   {"circlewipe.so", sample_plugin("circlewipe")},
                   {"dice.so", sample_plugin("dice")},
                   {"sound/chime.wav", *chime}});
  RunOptions o;
  o.autoclick_ms = 1500;
  auto r = game.run(o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_GE(r.num(12), 1);  // the die's face
  EXPECT_LE(r.num(12), 6);
  EXPECT_EQ(r.engine->text.ret_string, "you rolled " + std::to_string(r.num(12)));
  // The snow ends on a black screen after the closing wipe.
  EXPECT_EQ(pixel(r.engine->graphics.display, 400, 300), (Bgr{0, 0, 0}));
}

}  // namespace
}  // namespace kv::test
