// Autoplay runs: random but repeatable choices through selections and button waits, and the label
// coverage they report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.err.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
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

// The bundled demo is played from its title to its end: every run ends through the script's `end`
// (status 0), and seeds 1 and 2 together reach every label of it (the routes branch at the road
// choice, the picture buttons and the final "again or end" choice; seed 1 alone takes every branch
// today). The same seed takes the same route.
TEST(Autoplay, PlaysTheDemoToItsEndReachingEveryLabel) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo";
  TempDir out;  // coverage and the player's files stay out of the source tree
  const std::string extra = "--save-dir '" + out.path() + "'";
  std::map<std::string, uint32_t> reached;  // label -> runs that reached it
  std::string first_route;
  for (const char* seed : {"1", "2"}) {
    Played r = autoplay(demo, seed, extra, out.path());
    ASSERT_EQ(r.status, 0) << "seed " << seed << ": " << r.err;
    EXPECT_NE(r.err.find("autoplay seed " + std::string(seed) + ": labels reached"), std::string::npos) << r.err;
    // Every run ends by the final choice's `end`, not by the time limit.
    EXPECT_NE(r.coverage.find("1 *demo_end\n"), std::string::npos) << "seed " << seed << ":\n" << r.coverage;
    std::istringstream lines(r.coverage);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t star = line.find('*');
      ASSERT_NE(star, std::string::npos) << line;
      reached[line.substr(star)] += std::stoul(line.substr(0, star)) > 0 ? 1 : 0;
    }
    if (first_route.empty()) first_route = r.coverage;
  }
  ASSERT_GE(reached.size(), 19u) << "the demo's labels";
  for (const char* label : {"*start", "*demo_sky", "*demo_sea", "*demo_no_button", "*demo_menus", "*demo_again",
                            "*demo_end"})
    EXPECT_TRUE(reached.count(label)) << label;
  for (const auto& [label, runs] : reached) EXPECT_GT(runs, 0u) << label << " was not reached by seeds 1 and 2";

  Played again = autoplay(demo, "1", extra, out.path());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.coverage, first_route);
}

}  // namespace
}  // namespace kv::test
