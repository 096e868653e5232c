// The display-text processor: layout, wrapping, clickstr, ruby, page waits and the lookback feed.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "text/display_text.h"
#include "text/text_window.h"

namespace kv::test {
namespace {

std::string sjis_a(int n) {  // n times "あ"
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x82\xa0";
  return s;
}

TEST(DisplayText, ClickWaitThenLineContinuesAfterClick) {
  RunOptions o;
  o.input = "at 1000 click\nat 2000 click\n";
  auto r = run_script(game_body("textspeed 0\n" + sjis_a(3) + "@\n" + sjis_a(2) + "\\\n_end"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(lookback_page(*r.engine, 1), sjis_a(3) + "\n" + sjis_a(2));
}

}  // namespace
}  // namespace kv::test
