/*
 * Checks the interpreter's loops, jumps, subroutines and user-defined commands, gettag called
 * directly on a hand-made script buffer, and the error title and message each broken construct
 * raises. Each numeric case runs a script body and compares one numeric variable, named by its
 * number, with the value it must end with; string and error cases do the same for a string
 * variable or for the error's title and message.
 */
#include <gtest/gtest.h>

#include "script/command_table.h"
#include "script_test_util.h"

namespace kv::test {
namespace {

TEST(ControlFlow, Loops) {
  // An empty loop from 1 to 3 leaves %0 at 4, one step past the limit. A start past the limit
  // skips the body and goes on after next. Step -2 from 5 visits 5, 3 and 1, so %1 becomes 5, 53,
  // then 531. Under intlimit the loop ends only through break once %1 reaches 10.
  const NumCase cases[] = {
      {"for %0=1 to 3\nadd %1,1\nnext", 1, 3},
      {"for %0=1 to 3\nnext", 0, 4},
      {"for %0=5 to 1\nmov %1,9\nnext\nmov %2,1", 1, 0},
      {"for %0=5 to 1\nmov %1,9\nnext\nmov %2,1", 2, 1},
      {"for %0=5 to 1 step -2\nmul %1,10:add %1,%0\nnext", 1, 531},
      {"for %0=1 to 10\nif %0==4 break\nnext\nmov %1,%0", 1, 4},
      {"for %0=1 to 10\nif %0==4 break *out\nnext\n*out\nmov %1,%0", 1, 4},
      {"for %0=1 to 2\nfor %1=1 to 3\nadd %2,1\nnext\nnext", 2, 6},
      {"mov %9,3:for %0=1 to %9 step 1:add %1,2:next", 1, 6},
      // The scan for next does not count nesting: the inner next ends the skipped loop.
      {"for %0=5 to 1\nfor %1=1 to 3\nnext\nmov %2,7", 2, 7},
      {"intlimit 0,0,2:for %0=0 to 5\nadd %1,1\nif %1>9 break\nnext", 1, 10},
  };
  for (const auto& c : cases) expect_num(c);
}

TEST(ControlFlow, JumpsAndSubroutines) {
  // `skip N` moves N lines from its own line: `skip -3` on line six lands on `mov %0,5` on line
  // three. Tablegoto counts its labels from 0, so %0 = 2 reaches *c, while -1 goes on to the next
  // line, *a. A defsub named goto replaces the built-in, which `_goto` still reaches.
  const NumCase cases[] = {
      {"gosub *sub:add %0,10\nend\n*sub\nmov %0,1\nreturn", 0, 11},
      {"gosub *sub\nend\n*sub\nreturn *other\n*other\nmov %0,4", 0, 4},
      {"mov %0,2:tablegoto %0,*a,*b,*c\n*a\nmov %1,1:end\n*b\nmov %1,2:end\n*c\nmov %1,3", 1, 3},
      {"mov %0,-1:tablegoto %0,*a,*b,*c\n*a\nmov %1,1:end\n*b\nmov %1,2:end\n*c\nmov %1,3", 1, 1},
      {"mov %0,1\nskip 2\nmov %0,2\nmov %0,3\nadd %0,10", 0, 13},
      {"mov %0,1:skip 0:add %0,1", 0, 2},
      {"goto *back\n*here\nmov %0,5\nend\n*back\nskip -3", 0, 5},
      {"jumpf\nmov %0,1\n~mov %1,2", 1, 2},
      {"jumpf\nmov %0,1\n~mov %1,2", 0, 0},
      {"mov %0,0:~add %0,1:if %0<3 jumpb", 0, 3},
      {"defsub double\ndouble 21,%5\nend\n*double\ngetparam %1,i%2\nmov %%2,%1*2\nreturn", 5, 42},
      {"defsub put\nput \"ab\",*lab,$3\nend\n*put\ngetparam $1,$2,s%4\nmov $%4,$1+$2\nreturn", 3, 0},
      {"defsub goto\ngoto *x\nend\n*goto\nmov %0,1:return\n*x\nmov %0,2", 0, 1},
      {"defsub goto\n_goto *x\nend\n*goto\nmov %0,1:return\n*x\nmov %0,2", 0, 2},
      {"gosub *s\nend\n*s\nnoreturn\nmov %0,%0+1\nend", 0, 1},
  };
  for (const auto& c : cases) expect_num(c);
  // The label argument is taken as plain text, so the two strings join to "ab*lab".
  StrCase s{"defsub put\nput \"ab\",*lab\nend\n*put\ngetparam $1,$2\nmov $0,$1+$2\nreturn", 0, "ab*lab"};
  expect_str(s);
  // The arguments are consumed: `return` continues behind them.
  expect_num({"defsub one\none 5:mov %1,%0+1\nend\n*one\ngetparam %0\nreturn", 1, 6});
}

TEST(ControlFlow, GettagReadsTheNameTagFields) {
  auto r = run_script(game_body("mov %0,1"));
  Engine& e = *r.engine;
  e.script.buffer = "[Taro/12]]rest\ngettag $1,%2,$3:mov %4,1\n";
  e.script.stack[0] = 0;
  e.script.depth = 1;
  // "[Taro/12]]rest\n" is 15 bytes and "gettag " 7 more, so pos points at gettag's arguments,
  // while stack[0] marks the tag at offset 0.
  e.script.pos = 15 + 7;
  cmd_gettag(e);
  EXPECT_EQ(r.str(1), "Taro");
  EXPECT_EQ(r.num(2), 12);
  EXPECT_EQ(r.str(3), "");
  EXPECT_EQ(e.script.stack[0], 10);  // behind both ']'
}

TEST(ControlFlow, Errors) {
  // Each case gives a script body, the error title and the message. `*s\ngosub *s` calls itself
  // until the stack overflows, and `skip 1000` in a short script leaves its range.
  const ErrorCase cases[] = {
      {"return", "スタックエラー", "returnとgosub文が正しく対応していません。"},
      {"gosub *s\n*s\nfor %0=1 to 2\nreturn\nnext", "スタックエラー",
       "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにしてください。"},
      {"*s\ngosub *s", "スタックエラー", "gosub文のせいでスタックが溢れました。"},
      {"defsub s\n*s\ns", "スタックエラー", "defsub文のせいでスタックが溢れました。"},
      {"*s\nfor %0=1 to 2\ngoto *s", "スタックエラー", "for文のせいでスタックが溢れました。"},
      {"next", "スタックエラー", "next文とfor文が正しく対応していません。"},
      {"gosub *s\nend\n*s\nnext", "スタックエラー", "next文とfor文が正しく対応していません。"},
      {"gosub *s\nend\n*s\nbreak", "スタックエラー", "break文とfor文が正しく対応していません。"},
      {"break", "スタックエラー", "break文とfor文が正しく対応していません。"},
      {"noreturn", "スタックエラー", "noreturnとgosub文が正しく対応していません。"},
      {"for 0=1 to 2", "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {"for %0 1 to 2", "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {"for %0=1 til 2", "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {"for %0=1 to 2 stop 1", "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
      {"mov %0,3:tablegoto %0,*a,*b,*c\n*a\n*b\n*c", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"jumpf", "エラー", "jumpf命令が~を見つけられませんでした。"},
      {"jumpb", "エラー", "jumpb命令が~を見つけられませんでした。"},
      {"skip 1000", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"},
      {"skip -100", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"},
      {"defsub _x", "エラー", "defsubサブルーチンの一文字目に_は使えません。"},
      {"defsub f\nf 1\nend\n*f\ngetparam 1\nreturn", "エラー", "getparam指定が間違っています。"},
      {"defsub f\nf 1\nend\n*f\ngetparam i%1\nreturn", "エラー", "数字変数があるべきところで数字変数がありません"},
      {"defsub f\nf 1\nend\n*f\ngetparam s%1\nreturn", "エラー", "文字変数があるべきところで数字変数がありません"},
      {"defsub f\nf 1\nend\n*f\ngetparam %1,%2\nreturn", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"gosub *s\nend\n*s\ngettag 1", "エラー", "gettag指定が間違っています。"},
      {"goto *nowhere", "ラベルエラー", "ラベル*nowhereは存在しません"},
  };
  for (const auto& c : cases) expect_error(c);
}

}  // namespace
}  // namespace kv::test
