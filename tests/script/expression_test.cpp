/*
 * Checks how script expressions evaluate: operator precedence, the unary minus, 32-bit
 * wrap-around, zero divisors and malformed input, then the comparison forms of if, notif and cmp.
 * Each table row gives a script body, a variable number and the value that variable must hold
 * after the run, or a body with the error title and message it must raise.
 */
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace kv::test {
namespace {

// A minus right after an operator reads an empty term, so 2*-3 is 2*0 - 3 = -3, while a leading
// minus negates: -2*3 = -6. Sums and products wrap, so 2147483647+1 gives INT32_MIN, and a zero
// modulus returns the dividend.
TEST(Expression, PrecedenceAndUnaryMinus) {
  const NumCase cases[] = {
      {"mov %0,2+3*4", 0, 14},
      {"mov %0,(2+3)*4", 0, 20},
      {"mov %0,7 mod 3", 0, 1},
      {"mov %0,-7 mod 2", 0, -1},
      {"mov %0,7/2", 0, 3},
      {"mov %0,2*-3", 0, -3},
      {"mov %0,-2*3", 0, -6},
      {"mov %0,10-2-3", 0, 5},
      {"mov %0,5mod 2", 0, 1},
      {"mov %0,5 MOD 2", 0, 1},
      {"mov %0,100/10/5", 0, 2},
      {"mov %0,2*(3+(4-1))*2", 0, 24},
      {"mov %0,-(2+3)", 0, -5},
      {"mov %0,2147483647+1", 0, INT32_MIN},
      {"mov %0,65536*65536", 0, 0},
      {"mov %0,7/-2", 0, -2},  // 7/0 - 2: a zero divisor in an expression gives 0
      {"mov %0,7 mod 0", 0, 7},
      {"mov %1,-2147483647:mov %0,(%1-1)/-1", 0, -1},  // INT_MIN/0 - 1
      {"mov %1,-2147483647:sub %1,1:mov %0,%1/(0-1)", 0, INT32_MIN},
      {"mov %1,-2147483647:sub %1,1:mov %0,%1 mod (0-1)", 0, 0},
  };
  for (const auto& c : cases) expect_num(c);
  // mod needs a blank behind it: the expression ends after 5 and "mod(2)" is left for the run loop.
  auto r = run_script(game_body("mov %0,5 mod(2)"));
  // The mov has already stored 5 by the time the leftover text stops the run with an error.
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.num(0), 5);
}

TEST(Expression, Errors) {
  const ErrorCase cases[] = {
      {"mov %0,(1+2", "エラー", "式のカッコの対応が間違っています"},
      {"mov %0,1+,2", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"mov %0,*2", "エラー", "式が間違っています"},
      {"mov %0,1)+(2", "エラー", "式が間違っています"},
      {"mov %0,()+1", "エラー", "式が間違っています"},
      {"mov %0,+5", "エラー", "式が間違っています"},
  };
  for (const auto& c : cases) expect_error(c);
}

// String comparison orders by unsigned bytes, so a string starting with byte 0x82 sorts above z;
// cmp yields -1, 0 or 1, and a false if still lets the next line run.
TEST(Conditions, IfNotifAndCmp) {
  const NumCase cases[] = {
      {"mov %0,1:mov %1,3:if %0==1 && %1>2 mov %2,3", 2, 3},
      {"mov %0,1:mov %1,2:if %0==1 && %1>2 mov %2,3", 2, 0},
      {"mov %0,2:mov %1,2:notif %0==1 && %1>2 mov %2,3", 2, 3},
      {"mov %0,1:mov %1,2:notif %0==1 && %1>2 mov %2,3", 2, 0},
      {"if 1=1 & 2<>3 & 2!=3 & 2>=2 & 2<=2 & 1<2 mov %2,1", 2, 1},
      {"mov $0,\"b\":if $0>\"a\" mov %2,1", 2, 1},
      {"mov $0,\"\x82\xa0\":if $0>\"z\" mov %2,1", 2, 1},  // unsigned byte order
      {"if \"abc\"==\"abd\" mov %2,1\nmov %3,1", 3, 1},
      {"if 0==1 mov %2,1:mov %2,5", 2, 0},  // a false condition skips the whole line
      {"cmp %0,\"a\",\"b\"", 0, -1},
      {"cmp %0,\"b\",\"a\"", 0, 1},
      {"cmp %0,\"a\",\"a\"", 0, 0},
      {"goto *seen\n*seen\nif lchk *seen mov %0,1", 0, 1},
      {"if lchk *unseen mov %0,1", 0, 0},
      {"if fchk \"a.bmp\" mov %0,1", 0, 0},
  };
  for (const auto& c : cases) expect_num(c);
}

TEST(Conditions, Errors) {
  const ErrorCase cases[] = {
      {"if 1 ! 2 mov %0,1", "エラー", "if条件式が間違っています。"},
      {"if 1 ? 2 mov %0,1", "エラー", "if条件式が間違っています。"},
      {"if foo==1 mov %0,1", "エラー", "if条件式が間違っています。"},
      {"if limit==1 mov %0,1", "エラー", "if条件式が間違っています。"},
      {"cmp $0,\"a\",\"b\"", "構文エラー", "cmpの第一引数は数字変数です。"},
  };
  // The aliases foo and limit are defined before these cases, yet a condition that starts with
  // either is still rejected.
  for (const auto& c : cases) expect_error(c, "numalias foo,1\nnumalias limit,1\n");
  auto r = run_script("*define\nif fchk \"x\" mov %0,1\ngame\n*start\nend\n");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->message, "fchk条件式は、定義ブロックでは使えません。");
  auto l = run_script("*define\nif lchk *x mov %0,1\ngame\n*start\nend\n");
  ASSERT_TRUE(l.error);
  EXPECT_EQ(l.error->message, "lchk条件式は、定義ブロックでは使えません。");
}

}  // namespace
}  // namespace kv::test
