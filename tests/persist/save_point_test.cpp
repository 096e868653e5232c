// Save points: every way of writing an array reaches the next one, and the engine goes back to one
// kept in memory without a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "archive/resource_fixture.h"
#include "persist/save_format.h"
#include "persist/save_game.h"
#include "persist/save_point.h"
#include "persist/snapshot.h"
#include "player/rollback.h"
#include "script/arrays.h"
#include "script/readers.h"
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

// A finished game with a declared array, sprites, rotated sprites and variables, at a statement
// where a save point can be taken, with the point taken there.
struct Page {
  RunResult run;
  int32_t pos = 0;
  Engine& e() { return *run.engine; }
};

Page page_with_arrays() {
  RunOptions o;
  o.files = {{"pic.bmp", pattern_bmp(8, 8)}};
  Page p{run_script("*define\ndim ?1[4999]\ndim ?2[2][3]\ngame\n*start\nmov ?1[4000],40\nmov ?2[1][2],12\n"
                    "lsp 3,\"pic.bmp\",30,40\nlsp2 2,\"pic.bmp\",10,20,100,100,45\nmov %5,55\n"
                    "mov $6,\"six\"\nbg white,1\nend\n",
                    o)};
  p.pos = int32_t(p.run.engine->script.buffer.find("bg white"));
  if (p.run.ok()) {
    p.e().script.pos = p.pos;
    take_save_point(p.e());
  }
  return p;
}

SaveData decoded(Engine& e, const SavePoint& point, std::vector<size_t> sizes = {}) {
  if (sizes.empty()) sizes = declared_array_sizes(e);
  return decode_save(encode_save_point(point), e.vars.border, sizes);
}

size_t flat(const Engine& e, int array, size_t offset) {
  size_t at = 0;
  for (int k = 0; k < array; ++k) at += e.vars.arrays[size_t(k)].data.size();
  return at + offset;
}

// Each way the game changes something between two save points: the earlier point keeps the old
// value, the later one has the new value, and the later point (which shares what did not change)
// encodes exactly as a point taken from scratch.
TEST(SavePoint, APointKeepsItsValuesWhenTheGameChangesThemAfterwards) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> change;
    std::function<int64_t(const Engine&, const SaveData&)> read;
    int64_t before, after;
  };
  const auto element = [](Engine& e, int32_t number, std::array<int32_t, 2> index, int count) {
    ArrayRef r;
    r.number = number;
    r.count = count;
    r.index[0] = index[0];
    r.index[1] = index[1];
    return &array_element(e, r);
  };
  int32_t* kept_slot = nullptr;  // an element reference taken before the point (a wait's result)
  const std::vector<Case> cases = {
      {"array element by mov", [&](Engine& e) { *element(e, 1, {4000, 0}, 1) = 41; },
       [](const Engine& e, const SaveData& d) { return d.array_data[flat(e, 0, 4000)]; }, 40, 41},
      {"element of a second array by movl", [](Engine& e) { find_array(e, 2)->data[6] = 13; },
       [](const Engine& e, const SaveData& d) { return d.array_data[flat(e, 1, 6)]; }, 12, 13},
      {"element through a reference kept over the point",
       [&](Engine& e) { set_num_var(e, NumVarRef{kept_slot, -1}, 77); },
       [](const Engine& e, const SaveData& d) { return d.array_data[flat(e, 0, 10)]; }, 0, 77},
      {"sprite moved", [](Engine& e) { e.graphics.sprites[3].x = 31; },
       [](const Engine&, const SaveData& d) { return d.sprites[3].x; }, 30, 31},
      {"sprite removed", [](Engine& e) { e.graphics.sprites[3].spec.clear(); },
       [](const Engine&, const SaveData& d) { return int64_t(d.sprites[3].name.size()); }, 7, 0},
      {"rotated sprite turned", [](Engine& e) { e.graphics.scaled[2].rotation = 90; },
       [](const Engine&, const SaveData& d) { return d.scaled[2].rotation; }, 45, 90},
      {"number variable", [](Engine& e) { e.vars.num[5] = 56; },
       [](const Engine&, const SaveData& d) { return d.num[5]; }, 55, 56},
      {"string variable", [](Engine& e) { e.vars.str[6] = "sixty"; },
       [](const Engine&, const SaveData& d) { return int64_t(d.str[6].size()); }, 3, 5},
      {"a field outside the blocks", [](Engine& e) { e.graphics.bars[4].value = 9; },
       [](const Engine&, const SaveData& d) { return d.bars[4][0]; }, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page p = page_with_arrays();
    ASSERT_TRUE(p.run.ok()) << describe(p.run);
    Engine& e = p.e();
    kept_slot = element(e, 1, {10, 0}, 1);
    take_save_point(e);
    const SavePointRef first = e.persist.saves.point;
    c.change(e);
    take_save_point(e);
    const SavePointRef second = e.persist.saves.point;
    EXPECT_EQ(c.read(e, decoded(e, *first)), c.before);
    EXPECT_EQ(c.read(e, decoded(e, *second)), c.after);
    EXPECT_FALSE(same_save_point(*first, *second));
    EXPECT_EQ(encode_save_point(*second), encode_save_point(*capture_save_point(e, p.pos, nullptr)));
    // Going back to the first point from memory gives the old value to the game.
    ASSERT_TRUE(restore_save_point(e, encode_save_point(*first) + save_point_tail(e)));
    take_save_point(e);
    EXPECT_EQ(c.read(e, decoded(e, *e.persist.saves.point)), c.before);
  }
}

TEST(SavePoint, AnArrayResizedBetweenPointsIsTakenWhole) {
  Page p = page_with_arrays();
  ASSERT_TRUE(p.run.ok()) << describe(p.run);
  Engine& e = p.e();
  const SavePointRef first = e.persist.saves.point;
  // Declared again larger (a new game declares its arrays anew), then smaller.
  ArrayElements& a = e.vars.arrays[0].data;
  a.assign(9000, 7);
  take_save_point(e);
  const SaveData larger = decoded(e, *e.persist.saves.point);
  EXPECT_EQ(larger.array_data.size(), 9000u + 12u);
  EXPECT_EQ(std::count(larger.array_data.begin(), larger.array_data.begin() + 9000, 7), 9000);
  a.assign(3, 5);
  take_save_point(e);
  EXPECT_EQ(decoded(e, *e.persist.saves.point).array_data,
            (std::vector<int32_t>{5, 5, 5, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0}));
  EXPECT_EQ(decoded(e, *first, {5000, 12}).array_data[4000], 40);
}

TEST(SavePoint, UnchangedPagesShareTheirBlocks) {
  Page p = page_with_arrays();
  ASSERT_TRUE(p.run.ok()) << describe(p.run);
  Engine& e = p.e();
  const SavePointRef first = e.persist.saves.point;
  const size_t one = save_points_memory({first.get()});
  // A hundred pages, each writing one element (reading others, and writing one with the value it
  // already had, shares the block too).
  std::vector<SavePointRef> points{first};
  ArrayRef r;
  r.number = 1;
  r.count = 1;
  for (int32_t k = 0; k < 100; ++k) {
    r.index[0] = k * 49;
    array_element(e, r) = k + 1;
    r.index[0] = 4000;
    array_element(e, r) = 40;
    take_save_point(e);
    points.push_back(e.persist.saves.point);
  }
  std::vector<const SavePoint*> raw;
  for (const auto& q : points) raw.push_back(q.get());
  // Each page holds its own fields and at most the one block it changed (1024 elements).
  EXPECT_LT(save_points_memory(raw), one + 100 * (sizeof(SavePoint) + 1024 * 4 + 1024));
  take_save_point(e);
  EXPECT_TRUE(same_save_point(*points.back(), *e.persist.saves.point));
}

// Rollback over pages that change an array and a sprite gives each page's values back.
TEST(SavePoint, RollbackAcrossArrayAndSpriteChangesRestoresEachPage) {
  std::string body = "textspeed 0\nlsp 1,\"pic.bmp\",0,0\nmov ?1[70000],1\n" + A + "\\\n" +
                     "mov ?1[70000],2\nmov ?1[5],2\nmsp 1,10,0\n" + A + "\\\n";
  for (int page = 3; page <= 4; ++page)
    body += "mov ?1[70000]," + std::to_string(page) + "\nmsp 1,10,0\n" + A + (page == 4 ? "@\n" : "\\\n");
  RunOptions o;
  o.files = {{"pic.bmp", pattern_bmp(8, 8)}};
  o.input = "at 1000 click\nat 1100 click\nat 1200 click\nat 2000 key backspace\nat 2300 key backspace\n"
            "at 2600 key backspace\n";
  o.exit_after_ms = 3000;
  std::vector<std::array<int32_t, 3>> seen(3, {-1, -1, -1});
  o.before_run = [&](Engine& e) {
    e.platform.set_poll_probe([&](uint32_t now) {
      if (e.vars.arrays.empty() || now < 2200 || now >= 2900 || (now - 2200) % 300 >= 100) return;
      seen[(now - 2200) / 300] = {e.vars.arrays[0].data[70000], e.vars.arrays[0].data[5], e.graphics.sprites[1].x};
    });
  };
  auto r = run_script("*define\ndim ?1[99999]\ngame\n*start\n" + body + "end\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(seen[0], (std::array<int32_t, 3>{3, 2, 20}));
  EXPECT_EQ(seen[1], (std::array<int32_t, 3>{2, 2, 10}));
  EXPECT_EQ(seen[2], (std::array<int32_t, 3>{1, 0, 0}));
  // The pages share the array's unchanged blocks: far less than a copy of it per page.
  size_t held = 0;
  for (const RollbackPage& page : r.engine->player.rollback.pages) held += page.memory;
  EXPECT_LT(held, 2 * 100000 * sizeof(int32_t));
}

// A game that rewrites a whole large array on every page: the pages kept stay within the memory
// limit (the oldest go), and going back still works.
TEST(SavePoint, RollbackKeepsItsMemoryWithinTheLimit) {
  Page p = page_with_arrays();
  ASSERT_TRUE(p.run.ok()) << describe(p.run);
  Engine& e = p.e();
  RollbackState& rb = e.player.rollback;
  rb.memory_limit = size_t(200) << 10;  // the first page whole and a few rewrites of the array
  for (int32_t k = 1; k <= 12; ++k) {
    ArrayElements& a = e.vars.arrays[0].data;
    std::fill(a.begin(), a.end(), k);
    take_save_point(e);
    rollback_note_page(e);
  }
  size_t held = 0;
  for (const RollbackPage& page : rb.pages) held += page.memory;
  EXPECT_LE(held, rb.memory_limit);
  EXPECT_GE(rb.pages.size(), 2u);
  EXPECT_LT(rb.pages.size(), 12u);
  ASSERT_TRUE(rollback_step(e, -1));
  EXPECT_EQ(e.vars.arrays[0].data[123], 11);
}

}  // namespace
}  // namespace kv::test
