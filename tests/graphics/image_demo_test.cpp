// The demo's picture tour runs headless with the demo's own pictures: the background from a loose
// file, key-coloured sprites see-through, and the ring read from arc.kva.
#include <gtest/gtest.h>

#include "archive/file_resolver.h"
#include "archive/resource_fixture.h"
#include "support/harness.h"

namespace kv::test {
namespace {

TEST(DemoPictures, TourShowsLooseAndArchivedPictures) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo/";
  RunOptions o;
  for (const char* name : {"40.txt", "pics/sky.bmp", "pics/ball.bmp", "arc.kva"}) {
    auto bytes = read_whole_file(demo + name);
    ASSERT_TRUE(bytes) << name;
    o.files[name] = *bytes;
  }
  // Stop inside the two-second wait, while the sprites are on the screen.
  o.exit_after_ms = 2000;
  auto r = run_script(";mode800\n*define\ngame\n*start\ngosub *demo_pictures\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const Surface& screen = r.engine->graphics.display;
  // The 160 x 120 sky centred on the screen: its top row at y = 240 is (b, g, r) = (200, 80, 40).
  EXPECT_EQ(bgr_at(screen, 330, 240), 0xC85028u);
  // The first ball's magenta corner is see-through: the sky shows there.
  EXPECT_NE(bgr_at(screen, 341, 317), 0xFF00FFu);
  EXPECT_EQ(bgr_at(screen, 341, 317) & 0xFF, bgr_at(screen, 330, 317) & 0xFF);
  // The ring from the archive: a band colour on its edge, the sky through its hole.
  EXPECT_NE(bgr_at(screen, 368 + 32, 228 + 6), bgr_at(screen, 330, 234));
  EXPECT_EQ(bgr_at(screen, 368 + 32, 228 + 32), bgr_at(screen, 330, 260));
}

}  // namespace
}  // namespace kv::test
