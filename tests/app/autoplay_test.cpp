// Autoplay runs: random but repeatable choices through selections and button waits, and the label
// coverage they report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include "support/run_command.h"
#include "support/harness.h"

namespace kv::test {
namespace {

struct Played {
  int status = -1;
  std::string err;
  std::string coverage;
};

Played autoplay(const std::string& dir, const std::string& seed, const std::string& extra = "",
                const std::string& coverage_dir = "") {
  std::string cov = (coverage_dir.empty() ? dir : coverage_dir) + "/coverage.txt";
  std::string cmd = std::string(KV_BINARY) + " --autoplay=" + seed + " --coverage '" + cov + "' --exit-after 600000 " +
                    extra + " '" + dir + "' 2>&1 >/dev/null";
  Played r;
  CommandRun run = run_command(cmd);
  r.status = run.status;
  r.err = std::move(run.out);
  std::ifstream in(cov);
  std::stringstream ss;
  ss << in.rdbuf();
  r.coverage = ss.str();
  return r;
}

// Two selections and a button wait: four routes, each ending at its own label.
const char* kBranchingGame =
    "*define\ngame\n*start\n"
    "あ\\\n"
    "select \"左\",*left,\"右\",*right\n"
    "*left\nbtndef \"\"\nbtn 1,0,0,100,100,0,0\nbtn 2,100,0,100,100,0,0\nbtnwait %0\n"
    "if %0==1 goto *left_one\ngoto *left_two\n"
    "*right\nselnum %1,\"上\",\"下\"\nif %1==0 goto *right_up\ngoto *right_down\n"
    "*left_one\nend\n*left_two\nend\n*right_up\nend\n*right_down\nend\n";

TEST(Autoplay, SameSeedSameRouteAndEveryRouteSomeSeed) {
  TempDir dir;
  dir.write("0.txt", kBranchingGame);
  Played a = autoplay(dir.path(), "5");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.err.find("autoplay seed 5: labels reached"), std::string::npos) << a.err;
  EXPECT_NE(a.err.find("choices taken 2"), std::string::npos) << a.err;
  Played b = autoplay(dir.path(), "5");
  EXPECT_EQ(a.coverage, b.coverage);

  // Over a handful of seeds every ending is reached.
  std::string seen;
  for (int seed = 1; seed <= 24; ++seed) seen += autoplay(dir.path(), std::to_string(seed)).coverage;
  for (const char* end : {"1 *left_one", "1 *left_two", "1 *right_up", "1 *right_down"})
    EXPECT_NE(seen.find(end), std::string::npos) << end;
}

TEST(Autoplay, CoverageListsEveryLabelInScriptOrder) {
  TempDir dir;
  dir.write("0.txt", kBranchingGame);
  Played r = autoplay(dir.path(), "9");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.coverage);
  std::string line, order;
  while (std::getline(lines, line)) order += line.substr(line.find('*')) + " ";
  EXPECT_EQ(order, "*define *start *left *right *left_one *left_two *right_up *right_down ");
}

TEST(Autoplay, ReportsTheScriptErrorStatus) {
  TempDir dir;
  dir.write("0.txt", "*define\ngame\n*start\nselect \"a\",*a,\"b\",*b\n*a\nnosuchcommand\n*b\nnosuchcommand\n");
  Played r = autoplay(dir.path(), "1");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("labels reached"), std::string::npos) << r.err;
}

// The bundled demo is played from its title to its end: the run ends through the script's `end`
// (status 0) and reaches every label of the demo. Seed 1 takes every branch: the road choice, the
// picture buttons (a button and a click beside them) and the final choice (another round, then the
// end). The same seed takes the same route: two runs of it go side by side to keep the test short.
TEST(Autoplay, PlaysTheDemoToItsEndReachingEveryLabel) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo";
  TempDir out1, out2;  // coverage and the player's files stay out of the source tree
  auto play = [&](const TempDir& out) {
    return autoplay(demo, "1", "--save-dir '" + out.path() + "'", out.path());
  };
  auto second = std::async(std::launch::async, play, std::cref(out2));
  Played r = play(out1);
  Played again = second.get();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("autoplay seed 1: labels reached"), std::string::npos) << r.err;
  std::istringstream lines(r.coverage);
  std::string line;
  size_t labels = 0;
  while (std::getline(lines, line)) {
    const size_t star = line.find('*');
    ASSERT_NE(star, std::string::npos) << line;
    ++labels;
    EXPECT_GT(std::stoul(line.substr(0, star)), 0u) << line.substr(star) << " was not reached";
  }
  EXPECT_GE(labels, 19u) << r.coverage;
  // The run ends by the final choice's `end` once, after one more round from the define block.
  EXPECT_NE(r.coverage.find("\n1 *demo_end\n"), std::string::npos) << r.coverage;
  EXPECT_NE(r.coverage.find("\n1 *demo_again\n"), std::string::npos) << r.coverage;

  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.coverage, r.coverage);
}

}  // namespace
}  // namespace kv::test
