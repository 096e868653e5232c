#include <gtest/gtest.h>

#include <filesystem>

#include "archive/file_resolver.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// The keeper's logbook sums of the demo story: loops, arrays, strings and a subroutine, summed up in $0.
TEST(DemoScript, LogbookSumsComputeTheirSummary) {
  // From the source tree, whatever folder the test runs in.
  auto path = std::filesystem::path(KV_SOURCE_DIR) / "demo/10.txt";
  auto text = read_whole_file(path.string());
  ASSERT_TRUE(text) << path;
  RunOptions o;
  o.files = {{"10.txt", *text}};
  auto r = run_script("*define\ngame\n*start\ngosub *logbook_sums\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.str(0), "kalv script: squares=385 fib=5 sin30=500 ok");
  EXPECT_EQ(r.num(2), 19);
  EXPECT_EQ(r.num(0), 385);  // the nights the story shows
}

}  // namespace
}  // namespace kv::test
