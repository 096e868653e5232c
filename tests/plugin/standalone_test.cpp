// The SDK header stands alone: a plug-in written against include/kalvoret/plugin.h only, compiled
// outside the project (as C and as C++), loads and runs. And a game's Windows reader plug-in
// without a Linux build gives way to the engine's own reader.
#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/file_resolver.h"
#include "graphics/graphics_fixture.h"
#include "platform/frame_buffer.h"
#include "plugin/plugin_fixture.h"

namespace kv::test {
namespace {

const char* kHelloPlugin = R"(#include <kalvoret/plugin.h>
#include <stdio.h>

KALV_PLUGIN_DECLARE_VERSION;

int KalvPlugInMain(KalvInstance *instance, KalvWindow *window, const char *options, int *ret_int, char *ret_str) {
  int w = 0, h = 0;
  (void)instance;
  (void)window;
  KalvGetWindowSize(&w, &h);
  KalvDC *dc = KalvGetSrcDC();
  *ret_int = w + h;
  snprintf(ret_str, KALV_RETURN_STRING_SIZE, "%s %dx%d stride %d", options, dc->width, dc->height, dc->stride);
  return 0;
}
)";

TEST(PluginSdk, APluginBuiltAgainstTheHeaderAloneLoads) {
  struct Case {
    const char* language;
    const char* standard;
  };
  for (const Case c : {Case{"c", "-std=c99"}, Case{"c++", "-std=c++17"}}) {
    TempDir sdk;
    auto header = read_whole_file(std::string(KV_SOURCE_DIR) + "/include/kalvoret/plugin.h");
    ASSERT_TRUE(header);
    sdk.write("include/kalvoret/plugin.h", *header);
    const std::string source = sdk.write("hello.c", kHelloPlugin);
    PluginGame game("*define\ngame\n*start\nexec_dll \"hello.dll/hi\"\ngetret %0\ngetret $0\nend\n");
    const std::string cmd = std::string(KV_C_COMPILER) + " -x " + c.language + " " + c.standard +
                            " -Wall -Wextra -Werror -shared -fPIC -fvisibility=hidden -I" + sdk.path() +
                            "/include -o " + game.dir.path() + "/hello.so " + source;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto r = game.run();
    ASSERT_TRUE(r.ok()) << c.language << ": " << describe(r);
    EXPECT_EQ(r.num(0), 640 + 480);
    EXPECT_EQ(r.str(0), "hi 640x480 stride 1920");
  }
}

TEST(PluginSdk, WindowsReaderWithoutLinuxBuildGivesWayToTheBuiltInReader) {
  // A 3 x 2 PNG the engine decodes itself, registered to a Windows reader that is not here.
  TempDir pics;
  const std::vector<uint8_t> rgb(3 * 2 * 3, 0x40);
  ASSERT_TRUE(platform::write_png_rgb(pics.path() + "/p.png", rgb.data(), 3, 2));
  auto png = read_whole_file(pics.path() + "/p.png");
  ASSERT_TRUE(png);
  PluginGame game("*define\nspi \"ifpng.dll|png\"\nspi \"ifmag.dll|mag\"\ngame\n*start\n"
                  "lsp 1,\"p.png\",0,0\nlsp 2,\"p.png\",10,0\nlsp 3,\"q.mag\",0,0\nend\n",
                  {{"p.png", *png}, {"q.mag", "not a picture"}, {"ifpng.dll", "MZ windows"}});
  testing::internal::CaptureStderr();
  auto r = game.run();
  const std::string err = testing::internal::GetCapturedStderr();
  // The PNG loads (twice) with one note; the .mag file, which only its plug-in could read, fails.
  EXPECT_EQ(r.engine->graphics.sprites[1].surface.width, 3);
  EXPECT_EQ(r.engine->graphics.sprites[2].surface.width, 3);
  EXPECT_EQ(err.find("plug-in ifpng.dll"), err.rfind("plug-in ifpng.dll")) << err;
  EXPECT_NE(err.find("the built-in reader handles .png files"), std::string::npos) << err;
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->message, "读取失败!");
}

}  // namespace
}  // namespace kv::test
