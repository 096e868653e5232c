// A script that runs off its end is reported at the last line of the last file that holds text, not
// in the absent numbered files behind it.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace kv::test {
namespace {

TEST(EndOfScript, NamesTheLastFileAndLine) {
  struct Case {
    const char* first;  // the name of file 0
    const char* text;   // its text
    std::map<std::string, std::string> more;
    const char* location;
  } cases[] = {
      {"0.txt", "*define\ngame\n*start\nmov %1,1\n", {}, "0.txt line:4"},
      {"0.txt", "*define\ngame\n*start\nmov %1,1", {}, "0.txt line:4"},  // no line feed at the end
      {"00.txt", "*define\ngame\n*start\n\nmov %1,1\n", {}, "00.txt line:5"},
      {"0.txt", "*define\ngame\n*start\ngoto *more\n", {{"7.txt", "*more\nmov %1,1\n\n"}}, "7.txt line:3"},
      {"0.utf", "*define\ngame\n*start\nmov %1,1\n", {}, "0.utf line:4"},
  };
  for (const Case& c : cases) {
    TempDir d;
    d.write(c.first, c.text);
    for (const auto& [name, text] : c.more) d.write(name, text);
    auto r = run_game(d.path());
    ASSERT_TRUE(r.error) << c.location;
    EXPECT_EQ(r.error->message, "ファイルの終端に達しました。") << c.location;
    EXPECT_EQ(r.error->location, c.location);
    EXPECT_EQ(r.num(1), 1) << c.location;
  }
}

}  // namespace
}  // namespace kv::test
