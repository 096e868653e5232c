// lr_trap_value: the next click's value (1 left, -1 right) goes to a numeric variable or an array
// element named when it was armed.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace kv::test {
namespace {

TEST(ClickValue, TheNextClickSetsTheArmedVariable) {
  RunOptions o;
  // The game starts about 500 ms in (the window shows first): each click falls in the middle of one wait.
  o.input = "at 1000 click\nat 2000 rclick\nat 3000 click";
  auto r = run_script(game_body("dim ?0[3]\nmov ?0[1],7\nlr_trap_value ?0[1]\nwait 1000\n"
                                "mov %3,7\nlr_trap_value %3\nwait 1000\n"
                                "lr_trap_value %4\nlr_trap_value off\nwait 1000\n"
                                "mov %5,?0[1]"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(5), 1);   // the array element, by the left click
  EXPECT_EQ(r.num(3), -1);  // the variable, by the right click
  EXPECT_EQ(r.num(4), 0);   // arming set it to 0; disarmed before the click, it stays so
}

}  // namespace
}  // namespace kv::test
