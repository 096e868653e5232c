// Save points: every way of writing an array reaches the next one, and the engine goes back to one
// kept in memory without a file.
#include <gtest/gtest.h>

#include "persist/save_game.h"
#include "persist/save_point.h"
#include "support/harness.h"

namespace kv::test {
namespace {

const std::string A = "\x82\xa0";

// Every command that writes an array, between two pages: the save point of the second page holds
// the writes, so saving there and loading gives them back.
TEST(SavePoint, EveryWayOfWritingAnArrayReachesTheNextSavePoint) {
  RunOptions o;
  o.autoclick_ms = 100;
  const std::string body = "textspeed 0\n" + A + "\\\n" +
                           "mov ?1[9000],1\nmovl ?2[1],4,5,6,7\n"
                           "mov %1,?1[3]\n" + A + "\\\n" + "savegame 1\n";
  RunResult r = run_script("*define\ndim ?1[9999]\ndim ?2[2][3]\ngame\n*start\n" + body + "end\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  Engine& e = *r.engine;
  for (auto& a : e.vars.arrays) std::fill(a.data.begin(), a.data.end(), -1);
  ASSERT_TRUE(load_game(e, 1));
  const auto& a1 = e.vars.arrays[0].data;
  const auto& a2 = e.vars.arrays[1].data;
  EXPECT_EQ(a1[9000], 1);
  EXPECT_EQ(a1[3], 0);
  EXPECT_EQ(std::vector<int32_t>(a2.begin() + 4, a2.begin() + 8), (std::vector<int32_t>{4, 5, 6, 7}));
}

TEST(SavePoint, RestoringFromMemoryBringsTheStateBack) {
  RunResult r = run_script("*define\ndim ?1[9999]\ngame\n*start\nmov %10,5\nmov $11,\"kept\"\nmov ?1[9999],3\n"
                           "bg white,1\nend\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  Engine& e = *r.engine;
  // The point is taken at the start of a statement, as the run loop takes it.
  const int32_t pos = int32_t(e.script.buffer.find("bg white"));
  e.script.pos = pos;
  take_save_point(e);
  const std::string point = save_point_bytes(e);
  e.vars.num[10] = 6;
  e.vars.str[11] = "changed";
  e.vars.arrays[0].data[9999] = 4;
  e.graphics.background_name = "black";
  e.script.pos = 0;
  take_save_point(e);  // a later page
  ASSERT_TRUE(restore_save_point(e, point));
  EXPECT_EQ(e.vars.num[10], 5);
  EXPECT_EQ(e.vars.str[11], "kept");
  EXPECT_EQ(e.vars.arrays[0].data[9999], 3);
  EXPECT_EQ(e.graphics.background_name, "white");
  EXPECT_EQ(e.script.pos, pos);
  // Bytes that do not fit the script are refused and change nothing.
  EXPECT_FALSE(restore_save_point(e, point.substr(0, 100)));
  EXPECT_EQ(e.vars.num[10], 5);
}

}  // namespace
}  // namespace kv::test
