// The cache of commands read at script positions: the table itself, and that a cached position never
// runs a stale command after the user-defined commands or the script change.
#include <gtest/gtest.h>

#include "script/command_cache.h"
#include "script/loader.h"
#include "script_test_util.h"

namespace kv::test {
namespace {

TEST(CommandCache, KeepsEveryStoredPositionAcrossGrowthAndForgetsThemOnClear) {
  CommandCache cache;
  const size_t empty_bytes = cache.memory_bytes();
  EXPECT_EQ(cache.find(0), nullptr);
  // Positions a multiple of a power of two apart collide in the low bits; far apart ones in none.
  for (int32_t i = 0; i < 5000; ++i) cache.store(i * 64, uint16_t(i % 600 + 1), uint16_t(i % 7 + 1));
  cache.store(0x7FFFFF00, 9, 3);
  EXPECT_EQ(cache.size(), 5001u);
  for (int32_t i = 0; i < 5000; ++i) {
    const CommandCacheEntry* c = cache.find(i * 64);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->command, i % 600 + 1);
    EXPECT_EQ(c->advance, i % 7 + 1);
    EXPECT_EQ(cache.find(i * 64 + 1), nullptr);
  }
  ASSERT_NE(cache.find(0x7FFFFF00), nullptr);
  // Storing a position again replaces its entry.
  cache.store(64, 42, 5);
  EXPECT_EQ(cache.size(), 5001u);
  EXPECT_EQ(cache.find(64)->command, 42);
  EXPECT_EQ(cache.find(64)->advance, 5);
  EXPECT_LE(cache.memory_bytes(), 4 * sizeof(CommandCacheEntry) * 5001);  // at most twice the slots at half load

  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.find(64), nullptr);
  EXPECT_EQ(cache.memory_bytes(), empty_bytes);
}

TEST(CommandCache, GrowsWithTheCommandsRunNotWithTheScript) {
  // About 2 MB of script of which a handful of commands run: the cache stays tiny.
  std::string script = "*define\ngame\n*start\nmov %1,1:add %1,2\nfor %0=1 to 100\ninc %2\nnext\nend\n";
  while (script.size() < 2'000'000) script += "mov %3,4:add %3,%5:lsp 1,\"a.bmp\",0,0\n\x82\xa0\x82\xa2@\n";
  auto r = run_script(script);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(2), 100);
  EXPECT_LE(r.engine->script.command_cache.size(), 16u);
  EXPECT_LE(r.engine->script.command_cache.memory_bytes(), 4096u);
}

TEST(CommandCache, APositionThatRanABuiltInCallsTheUserCommandDefinedLater) {
  // The line `inc %1` runs twice: first as the built-in command, then, after `defsub inc`, as the
  // user-defined one, which leaves %1 alone and sets %3. The `_` prefix still reaches the built-in.
  const std::string user = "end\n*inc\ngetparam %2\nmov %3,99\nreturn";
  const NumCase cases[] = {
      {"*l\ninc %1\nadd %9,1\nif %9 == 1 defsub inc:goto *l\n" + user, 1, 1},
      {"*l\ninc %1\nadd %9,1\nif %9 == 1 defsub inc:goto *l\n" + user, 3, 99},
      {"*l\ninc %1\nadd %9,1\nif %9 == 1 defsub inc:goto *l\n" + user, 2, 1},
      {"*l\n_inc %1\nadd %9,1\nif %9 == 1 defsub inc:goto *l\n" + user, 1, 2},
      {"*l\n_inc %1\nadd %9,1\nif %9 == 1 defsub inc:goto *l\n" + user, 3, 0},
      // In the middle of a line, reached again by `jumpb`.
      {"~inc %1:add %9,1:if %9 == 1 defsub inc:jumpb\n" + user, 1, 1},
      {"~inc %1:add %9,1:if %9 == 1 defsub inc:jumpb\n" + user, 3, 99},
  };
  for (const auto& c : cases) expect_num(c);
}

TEST(CommandCache, LoadingTheScriptForgetsTheCachedCommands) {
  auto r = run_script(game_body("mov %1,1"));
  Engine& e = *r.engine;
  ASSERT_GT(e.script.command_cache.size(), 0u);
  load_script(e);
  EXPECT_EQ(e.script.command_cache.size(), 0u);
}

TEST(CommandCache, DefineresetRunsTheReloadedScriptAtPositionsThatRanBefore) {
  // Both scripts have a command at the same position of the define block and of *start; after
  // `definereset` the second script's commands must run there, not the first one's.
  const std::string first = ";value200\n*define\nsub %250,3\ngame\n*start\nsub %251,5\nwait 1\ndefinereset\n";
  const std::string second = ";value200\n*define\nadd %250,3\ngame\n*start\nadd %251,5\nwait 1\nend\n\n\n";
  RunOptions o;
  replace_script_while_running(o, second);
  auto r = run_script(first, o);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(250), 3);
  EXPECT_EQ(r.num(251), 5);
}

}  // namespace
}  // namespace kv::test
