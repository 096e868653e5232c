// Autoplay runs: random but repeatable choices through selections and button waits, and the label
// coverage they report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <sstream>
#include <string>
#include <vector>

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

// The bundled demo is played unattended from its title: every run ends through the script (Quit on the
// title, or the end after the story; status 0), and the same seed takes the same route (the first seed
// runs twice). The demo's story branches (language, road, telescope, ending), so one seed plays one
// route: seed 1 plays the Japanese story to its end, seed 2 quits on the title. The runs go side by
// side to keep the test short.
TEST(Autoplay, PlaysTheDemoFromItsTitleToItsEnd) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo";
  const std::vector<std::string> seeds = {"1", "2", "1"};
  std::vector<TempDir> outs(seeds.size());  // coverage and the player's files stay out of the source tree
  std::vector<std::future<Played>> runs;
  for (size_t k = 0; k < seeds.size(); ++k)
    runs.push_back(std::async(std::launch::async, [&, k] {
      return autoplay(demo, seeds[k], "--save-dir '" + outs[k].path() + "'", outs[k].path());
    }));
  std::vector<Played> played;
  for (auto& run : runs) played.push_back(run.get());

  std::map<std::string, unsigned long> reached;  // label -> how often, over all seeds
  for (size_t k = 0; k < seeds.size(); ++k) {
    const Played& r = played[k];
    ASSERT_EQ(r.status, 0) << "seed " << seeds[k] << ": " << r.err;
    EXPECT_NE(r.err.find("autoplay seed " + seeds[k] + ": labels reached"), std::string::npos) << r.err;
    std::istringstream lines(r.coverage);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t star = line.find('*');
      ASSERT_NE(star, std::string::npos) << line;
      reached[line.substr(star)] += std::stoul(line.substr(0, star));
    }
    // The run was ended by the script: by Quit on the title or by the end after the story.
    EXPECT_TRUE(r.coverage.find("\n1 *demo_end\n") != std::string::npos ||
                r.coverage.find("\n1 *title_quit\n") != std::string::npos)
        << "seed " << seeds[k] << ":\n" << r.coverage;
  }
  // Every label of the demo is listed, whether reached or not.
  EXPECT_GE(reached.size(), 70u);
  for (const char* label : {"*title", "*customsel", "*title_quit", "*start_ja", "*ja_story", "*road_choice",
                            "*ja_hilltop", "*logbook_sums", "*demo_pictures", "*dome_film", "*demo_scene",
                            "*telescope", "*ja_meteor", "*ja_epilogue", "*snow_end", "*demo_end"})
    EXPECT_GT(reached[label], 0u) << label << " was not reached";
  EXPECT_EQ(played.back().coverage, played.front().coverage);
}

}  // namespace
}  // namespace kv::test
