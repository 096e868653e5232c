/*
 * Runs short bodies through the table helpers to check numeric and string variables, one fresh run
 * per case. The cases cover integer arithmetic with its wraparound and zero-division errors,
 * indirect %% references, intlimit bounds, dim arrays and movl, aliases, and variables that
 * survive reset. The error table pins the exact title and message for each misuse.
 */
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace kv::test {
namespace {

TEST(Variables, AssignmentAndArithmetic) {
  // div truncates toward zero (7 / -2 = -3), and mod takes the dividend's sign (-7 mod -2 = -1).
  // Overflow wraps: 2147483647 + 1 gives INT32_MIN, INT32_MIN / -1 stays INT32_MIN and mod -1
  // gives 0. %%0 with %0 = 4 writes %4. dim ?3[2][4] allows indices 0..2 and 0..4. movl fills
  // ?3[1][0..4], so 10 + 50 plus two untouched zeros gives 60.
  const NumCase cases[] = {
      {"mov %0,7:div %0,-2", 0, -3},
      {"mov %0,-7:mod %0,-2", 0, -1},
      {"mov %0,3:add %0,4:sub %0,1:mul %0,5", 0, 30},
      {"mov %0,2147483647:inc %0", 0, INT32_MIN},
      {"dec %0", 0, -1},
      {"mov %0,-2147483647:dec %0:div %0,-1", 0, INT32_MIN},
      {"mov %0,-2147483647:dec %0:mod %0,-1", 0, 0},
      {"mov3 %10,1,2,3:mov %0,%10*100+%11*10+%12", 0, 123},
      {"mov10 %0,1,2,3,4,5,6,7,8,9,10", 9, 10},
      {"mov %0,4:mov %%0,9", 4, 9},
      {"intlimit 5,0,10:mov %5,20", 5, 10},
      {"intlimit 5,0,10:mov %5,-3", 5, 0},
      // Bounds hold for every variable, applied at the next numeric store of any variable.
      {"mov %5,50:intlimit 5,0,10:mov %0,%5", 0, 50},
      {"mov %5,50:intlimit 5,0,10:mov %1,1", 5, 10},
      {"intlimit 5,0,10:intlimit 5,-1,-1:mov %5,50", 5, 50},
      {"dim ?3[2][4]:mov ?3[2][4],7:mov %0,?3[2][4]", 0, 7},
      {"dim ?3[2][4]:movl ?3[1],10,20,30,40,50:mov %0,?3[1][0]+?3[1][4]+?3[0][4]+?3[2][0]", 0, 60},
      {"dim ?-4[1]:mov ?-4[1],3:mov %0,?-4[1]", 0, 3},
      {"numalias ten,10:mov %0,ten*ten", 0, 100},
  };
  for (const auto& c : cases) expect_num(c);
}

TEST(Variables, Strings) {
  // A number alias and a string alias of the same name coexist; in a string context the string
  // alias wins.
  const StrCase cases[] = {
      {"mov $0,\"ab\":add $0,\"cd\"", 0, "abcd"},
      {"stralias who,\"me\":mov $0,who+\"!\"", 0, "me!"},
      {"numalias who,3:stralias who,\"x\":mov $0,who", 0, "x"},
  };
  for (const auto& c : cases) expect_str(c);
}

TEST(Variables, GlobalVariablesSurviveReset) {
  // The first pass sets %300 and %1, then resets. The second pass finds %300 still 1 and jumps to
  // *done, while %1 is back to 0.
  auto r = run_script("*define\ngame\n*start\nif %300==1 goto *done\nmov %300,1:mov %1,5:reset\n*done\nend\n");
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(300), 1);
  EXPECT_EQ(r.num(1), 0);
}

TEST(Variables, Errors) {
  // mov3 at %65534 would write %65534..%65536, and the message names the out-of-range third one.
  // Sizes of -1 or 100000 × 100000 exceed the element limit. numalias a then A counts as a
  // duplicate, so alias names ignore case.
  const ErrorCase cases[] = {
      {"div %0,0", "０除算エラー", "０で除算しました。"},
      {"mov %1,0:mod %0,%1", "０除算エラー", "０で剰余演算しました。"},
      {"mov 1,2", "構文エラー", "movの第一引数は数字／文字変数／配列です。"},
      {"mov3 $0,1,2,3", "構文エラー", "mov3の第一引数は数字変数です。"},
      {"mov7 $0,1,2,3", "構文エラー", "mov7の第一引数は数字変数です。"},
      {"mov3 %65534,1,2,3", "構文エラー", "変数番号65536は範囲外です。(0～65535)"},
      {"movl %0,1", "エラー", "movlの第一引数は?数字です。"},
      {"add 1,2", "構文エラー", "addの第一引数は数字／文字変数です。"},
      {"sub $0,1", "構文エラー", "subの第一引数は数字変数です。"},
      {"mul $0,1", "構文エラー", "mulの第一引数は数字変数です。"},
      {"div $0,1", "構文エラー", "divの第一引数は数字変数です。"},
      {"mod $0,1", "構文エラー", "modの第一引数は数字変数です。"},
      {"inc $0", "構文エラー", "incの引数は数字変数です。"},
      {"dec $0", "構文エラー", "decの引数は数字変数です。"},
      {"dim %3[2]", "エラー", "Dim文の第一引数は~数字です。"},
      {"dim ?3[2]:dim ?3[4]", "エラー", "配列変数の二重宣言です。"},
      {"mov %0,?9[0]", "エラー", "未宣言の配列変数を使いました。"},
      {"dim ?3[2][4]:mov %0,?3[1]", "エラー", "配列の添字指定が間違っています。"},
      {"dim ?3[2][4]:mov %0,?3[3][0]", "エラー", "配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値3）"},
      {"dim ?3[2][4]:mov %0,?3[0][-1]", "エラー", "配列の添字が宣言された範囲を超えています（第2次元 最大値4 指定値-1）"},
      {"dim ?3[2][4]:movl ?3[1][1],1", "エラー", "配列の添字指定が間違っています。"},
      {"dim ?3[2:mov %0,1", "エラー", "配列変数指定が間違っています。"},
      {"dim ?3[-1]", "エラー", "配列の大きさが不正です。要素数は16777216個までです。"},
      {"dim ?3[100000][100000]", "エラー", "配列の大きさが不正です。要素数は16777216個までです。"},
      {"dim ?3[2]:movl ?3,1,2", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"numalias a,1:numalias A,2", "エラー", "数字エイリアスaが二重定義されています。"},
      {"stralias a,\"1\":stralias a,\"2\"", "エラー", "文字列エイリアスaが二重定義されています。"},
  };
  for (const auto& c : cases) expect_error(c);
}

}  // namespace
}  // namespace kv::test
