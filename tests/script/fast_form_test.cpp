// The decoded forms of `mov`, `add`, `sub`, `inc`, `dec`, `if` and `notif`: a command run often enough
// at one position for its decoded form to be used (from its third run on) gives the same values and
// continues at the same place as the command itself.
#include <gtest/gtest.h>

#include "script/command_cache.h"
#include "script_test_util.h"

namespace kv::test {
namespace {

TEST(FastForm, RepeatedCommandsGiveTheCommandsResults) {
  const NumCase cases[] = {
      {"for %0=1 to 4:add %1,3:next", 1, 12},
      {"for %0=1 to 4:sub %1,%0:next", 1, -10},
      {"for %0=1 to 4:mov %1,%0:next", 1, 4},
      {"for %0=1 to 4:inc %1:dec %2:next", 1, 4},
      {"for %0=1 to 4:inc %1:dec %2:next", 2, -4},
      {"mov %1,1:for %0=1 to 4:add %1,%1:next", 1, 16},
      {"mov %1,2147483647:for %0=1 to 3:add %1,1:next", 1, -2147483646},
      {"mov %1,-2147483647:for %0=1 to 3:dec %1:next", 1, 2147483646},
      // Bounds apply to every store, also to the decoded ones.
      {"intlimit 1,0,10:for %0=1 to 5:add %1,4:next", 1, 10},
      {"intlimit 1,-3,10:for %0=1 to 5:dec %1:next", 1, -3},
      // Blanks and a line break after the comma, as the readers allow.
      {"for %0=1 to 4:add  %1 ,\n  2 :next", 1, 8},
      // Forms that are not decoded keep working at a repeated position.
      {"for %0=1 to 4:add %1,%0*2:next", 1, 20},
      {"mov %7,1:for %0=1 to 4:add %%7,5:next", 1, 20},
      {"numalias five,5:for %0=1 to 4:add %1,five:next", 1, 20},
  };
  for (const auto& c : cases) expect_num(c);
}

TEST(FastForm, RepeatedConditionsTakeTheSameBranch) {
  // How many of 1 … 6 satisfy `%0 OP 3`, counted by a condition run six times at one position.
  const std::pair<const char*, int32_t> operators[] = {{"==", 1}, {"=", 1}, {"!=", 5}, {"<>", 5},
                                                       {"<", 2},  {"<=", 3}, {">", 3}, {">=", 4}};
  for (const auto& [op, count] : operators) {
    expect_num({std::string("for %0=1 to 6\nif %0 ") + op + " 3 add %1,1\nnext", 1, count});
    expect_num({std::string("for %0=1 to 6\nnotif %0") + op + "3 add %1,1\nnext", 1, 6 - count});
  }
  const NumCase cases[] = {
      // A failed condition passes over the rest of the line, colons included.
      {"for %0=1 to 4\nif %0 > 2 mov %1,%0:add %2,1\nnext", 1, 4},
      {"for %0=1 to 4\nif %0 > 2 mov %1,%0:add %2,1\nnext", 2, 2},
      // Variable operands are read each time.
      {"mov %5,2:for %0=1 to 5\nif %0 == %5 mov %5,4:add %1,1\nnext", 1, 2},
      // A condition list is left to the command.
      {"for %0=1 to 6\nif %0 > 1 && %0 < 5 add %1,1\nnext", 1, 3},
      {"for %0=1 to 6\nif %0 > 1 & %0 < 5 add %1,1\nnext", 1, 3},
      {"for %0=1 to 6\nif %0 + 1 > 4 add %1,1\nnext", 1, 3},
  };
  for (const auto& c : cases) expect_num(c);
}

TEST(FastForm, RepeatedPlainCommandsAreDecodedAndOthersAreNot) {
  auto r = run_script(game_body("for %0=1 to 4:add %1,3:add %2,%0*2:if %0 > 2 inc %3\nnext"));
  ASSERT_TRUE(r.ok()) << describe(r);
  const ScriptState& s = r.engine->script;
  auto fast_at = [&](const char* text) {
    const CommandCacheEntry* c = s.command_cache.find(int32_t(s.buffer.find(text)));
    return c ? c->fast : kFastUnknown;
  };
  EXPECT_NE(fast_at("add %1,3"), kFastUnknown);
  EXPECT_NE(fast_at("add %1,3"), kFastNone);
  EXPECT_NE(fast_at("if %0 > 2"), kFastNone);
  EXPECT_EQ(fast_at("add %2,%0*2"), kFastNone);
  EXPECT_EQ(r.num(1), 12);
  EXPECT_EQ(r.num(2), 20);
  EXPECT_EQ(r.num(3), 2);
}

TEST(FastForm, AUserCommandDefinedLaterReplacesADecodedCommand) {
  // `inc %1` runs three times as the built-in (the third time decoded), then as the user command.
  const std::string body =
      "~inc %1:add %9,1:if %9 == 3 defsub inc\nif %9 < 5 jumpb\nend\n*inc\ngetparam %2\nadd %3,1\nreturn";
  expect_num({body, 1, 3});
  expect_num({body, 3, 2});
}

}  // namespace
}  // namespace kv::test
