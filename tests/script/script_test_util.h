// Helpers for the script language tests: run a body between *start and end, check a variable or the
// error it raised.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace kv::test {

// Case for expect_num: after body runs, numeric variable number var must equal expected.
struct NumCase {
  std::string body;
  int var;
  int32_t expected;
};

// Case for expect_str: after body runs, string variable number var must equal expected.
struct StrCase {
  std::string body;
  int var;
  std::string expected;
};

struct ErrorCase {
  std::string body;
  std::string title;
  std::string message;
};

// Extra define lines are pasted straight before "game", so each must end with a newline. The run
// must succeed before var is read, and a failure prints the body and describe() output.
inline void expect_num(const NumCase& c, const std::string& define = "") {
  auto r = run_script("*define\n" + define + "game\n*start\n" + c.body + "\nend\n");
  ASSERT_TRUE(r.ok()) << c.body << "\n" << describe(r);
  EXPECT_EQ(r.num(c.var), c.expected) << c.body;
}

inline void expect_str(const StrCase& c, const std::string& define = "") {
  auto r = run_script("*define\n" + define + "game\n*start\n" + c.body + "\nend\n");
  ASSERT_TRUE(r.ok()) << c.body << "\n" << describe(r);
  EXPECT_EQ(r.str(c.var), c.expected) << c.body;
}

// Passes only when the run raises an error whose title and message both match exactly.
inline void expect_error(const ErrorCase& c, const std::string& define = "") {
  auto r = run_script("*define\n" + define + "game\n*start\n" + c.body + "\nend\n");
  ASSERT_TRUE(r.error) << c.body << " ran without error";
  EXPECT_EQ(r.error->title, c.title) << c.body;
  EXPECT_EQ(r.error->message, c.message) << c.body;
}

}  // namespace kv::test
