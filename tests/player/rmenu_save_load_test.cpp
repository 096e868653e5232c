// Saving and loading through the right-click menu: a game saved into a slot from the save screen is
// loaded back from the load screen and goes on from the saved point; a damaged slot cannot be loaded.
#include <gtest/gtest.h>

#include "player/menu_test_util.h"
#include "player/rmenu_internal.h"
#include "support/harness.h"

namespace kv::test {
namespace {

const Rgb3 kNormal{0xAA, 0xAA, 0xAA};
const Rgb3 kDisabled{0x55, 0x55, 0x99};

struct Point {
  int x, y;
};
// Two options of four bytes; slot lines of 34 bytes with nine slots; the yes choice.
Point option_at(int k) { return {320 - 26 + 4, 240 - (1 - k) * 28 + 6}; }
Point slot_at(int i) { return {320 - 34 * 26 / 4 + 4, 240 - 3 * 28 + i * 28 + 6}; }
const Point kYes{320 - 4 * 26 + 4, 240 + 28 + 6};

std::string at(int t, const std::string& ev) { return "at " + std::to_string(t) + " " + ev + "\n"; }
std::string click(int t, Point p) { return at(t, "click " + std::to_string(p.x) + " " + std::to_string(p.y)); }

TEST(RightClickMenuSaves, SaveThenLoadGoesOnFromTheSavedPoint) {
  TempDir out;
  const std::string d = out.path() + "/";
  RunOptions o;
  o.input = at(1000, "rclick") + click(1100, option_at(0)) + click(1200, slot_at(0)) + click(1300, kYes) +
            // The save screen again: slot 1 now holds a game.
            at(1400, "rclick") + click(1500, option_at(0)) + at(1600, "shot " + d + "used.png") +
            at(1700, "key escape") +
            // On to the second page, then load slot 1 from the load screen.
            at(1800, "click") + at(1900, "rclick") + click(2000, option_at(1)) + click(2100, slot_at(0)) +
            click(2200, kYes) + at(2300, "click") + at(2400, "click");
  // %200 is global, so a load does not put it back: it counts the passes after the first page.
  auto r = run_script(game_body("rmenu \"Save\",save,\"Load\",load\ntextspeed 0\nmov %1,5\n\x82\xA0\\\n"
                                "add %200,1\nadd %1,1\n\x82\xA2\x82\xA2\\\nmov %2,%1\n"),
                      o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(200), 2);  // the first page was shown again after the load
  EXPECT_EQ(r.num(2), 6);    // the saved %1 came back with the load
  auto used = read_shot(d + "used.png");
  ASSERT_TRUE(used);
  const int first_top = slot_at(0).y - 6;
  Box slot1 = find_colour(*used, kNormal, 0, first_top, 639, first_top + 27);
  EXPECT_GT(slot1.count, 0);
  EXPECT_EQ(find_colour(*used, kDisabled, 0, first_top, 639, first_top + 27).count, 0);
  Box empty = find_colour(*used, kDisabled, 0, first_top + 28);
  EXPECT_GT(empty.count, 0);
}

TEST(RightClickMenuSaves, DamagedSlotIsListedButNotLoaded) {
  RunOptions o;
  o.files["save1.dat"] = std::string("\x01\x02garbage", 9);
  o.input = click(1000, slot_at(0)) + click(1100, kYes) + at(1200, "key escape");
  auto r = run_script(game_body("wait 100\nmov %1,7\nsystemcall load\nmov %2,%1\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(2), 7);
  EXPECT_FALSE(r.engine->persist.saves.loaded);
  // Chosen, it says why nothing happens; its line carries a mark (and is drawn dimmed).
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_EQ(r.boxes()[0], "[エラー] 存档数据已损坏。");
  bool exists = true, damaged = false;
  std::string line = slot_line(*r.engine, 0, 9, &exists, nullptr, &damaged);
  EXPECT_FALSE(exists);
  EXPECT_TRUE(damaged);
  EXPECT_NE(line.find(r.engine->codepage.from_utf8("×破損")), std::string::npos);
  slot_line(*r.engine, 1, 9, &exists, nullptr, &damaged);
  EXPECT_FALSE(damaged);  // an empty slot is not damaged
}

}  // namespace
}  // namespace kv::test
