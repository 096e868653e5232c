// Autoplay runs: choices through selections, button waits and the menu screens that lead to labels not
// reached yet, repeatable from the seed, and the coverage they report. The routes run in-process
// through the harness; one test runs the program itself on the bundled demo.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/autoplay.h"
#include "support/branching_game.h"
#include "support/harness.h"
#include "support/run_command.h"

namespace kv::test {
namespace {

struct Session {
  std::vector<int> statuses;    // per route
  std::vector<uint32_t> ended;  // virtual time at which each route ended
  std::string err;              // what the routes and the summary printed
  std::string coverage;         // the coverage file
  std::vector<std::unordered_map<std::string, uint32_t>> route_reached;  // labels of each route
  size_t reached = 0, labels = 0;
};

// Plays `runs` routes of the game in `dir` as `--autoplay=SEED --runs N --coverage FILE` does.
Session autoplay(const std::string& dir, uint32_t seed, uint32_t runs = 1, uint32_t exit_after_ms = 600000) {
  TempDir out;
  const std::string cov = out.path() + "/coverage.txt";
  auto memory = std::make_shared<AutoplayMemory>();
  Session s;
  std::unique_ptr<Engine> last;
  testing::internal::CaptureStderr();
  for (uint32_t route = 0; route < runs; ++route) {
    RunOptions o;
    o.autoclick_ms = 50;
    o.exit_after_ms = exit_after_ms;
    o.before_run = [&](Engine& e) {
      e.options.autoplay = true;
      e.options.autoplay_seed = seed;
      e.options.coverage_file = cov;
      autoplay_begin_route(e, memory, route);
    };
    RunResult r = run_game(dir, o);
    autoplay_end_route(*r.engine);
    s.statuses.push_back(r.status);
    s.ended.push_back(r.engine->platform.now_ms());
    s.route_reached.push_back(r.engine->app.autoplay.reached);
    last = std::move(r.engine);
  }
  autoplay_report(*last, *memory);
  s.err = testing::internal::GetCapturedStderr();
  for (const Label& l : last->script.labels) s.reached += memory->reached.count(l.name);
  s.labels = last->script.labels.size();
  s.coverage = read_file(cov);
  return s;
}

Session autoplay_script(const std::string& script, uint32_t seed, uint32_t runs = 1) {
  TempDir dir;
  dir.write("0.txt", script);
  return autoplay(dir.path(), seed, runs);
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

TEST(Autoplay, SameSeedSameRoute) {
  const Session a = autoplay_script(kBranchingGame, 5);
  ASSERT_EQ(a.statuses, std::vector<int>{0}) << a.err;
  EXPECT_NE(a.err.find("autoplay seed 5: labels reached"), std::string::npos) << a.err;
  EXPECT_NE(a.err.find("choices taken 2"), std::string::npos) << a.err;
  const Session b = autoplay_script(kBranchingGame, 5);
  EXPECT_EQ(a.coverage, b.coverage);
}

// Routes that share what they learnt take a branch not taken before each time: five routes reach
// the four endings whatever the seed (the button wait has three ways, two of them to one ending).
TEST(Autoplay, RoutesTogetherReachEveryEnding) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    const Session s = autoplay_script(kBranchingGame, seed, 5);
    EXPECT_EQ(s.reached, s.labels) << "seed " << seed << "\n" << s.coverage;
    EXPECT_NE(s.err.find("autoplay, 5 routes together: labels reached 8/8 (100.0%)"), std::string::npos) << s.err;
    EXPECT_EQ(s.err.find("never reached"), std::string::npos) << s.err;
  }
}

TEST(Autoplay, CoverageListsEveryLabelInScriptOrder) {
  const Session s = autoplay_script(kBranchingGame, 9);
  std::istringstream lines(s.coverage);
  std::string line, order;
  while (std::getline(lines, line)) order += line.substr(line.find('*')) + " ";
  EXPECT_EQ(order, "*define *start *left *right *left_one *left_two *right_up *right_down ");
  // One route reaches one ending: the summary names the furthest label and those never reached.
  EXPECT_NE(s.err.find("furthest label reached *"), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("labels never reached ("), std::string::npos) << s.err;
}

TEST(Autoplay, ReportsTheScriptErrorStatus) {
  const Session s =
      autoplay_script("*define\ngame\n*start\nselect \"a\",*a,\"b\",*b\n*a\nnosuchcommand\n*b\nnosuchcommand\n", 1);
  EXPECT_EQ(s.statuses, std::vector<int>{1}) << s.err;
  EXPECT_NE(s.err.find("labels reached"), std::string::npos) << s.err;
}

// The menu screens choose too: the load screen (a slot, or leaving it), the yes/no box and the
// right-click menu; none of them holds the run until the time limit.
TEST(Autoplay, ChoosesInTheMenuScreens) {
  const char* scripts[] = {
      "*define\ngame\n*start\nsystemcall load\n*after\nend\n",
      "*define\ngame\n*start\nsavegame 1\nsystemcall load\nsystemcall save\n*after\nend\n",
      "*define\nrmenu \"セーブ\",save,\"ロード\",load,\"終了\",end\ngame\n*start\nsavegame 2\n"
      "systemcall rmenu\nsystemcall rmenu\nsystemcall rmenu\n*after\nend\n",
  };
  for (const char* script : scripts) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
      const Session s = autoplay_script(script, seed);
      ASSERT_EQ(s.statuses, std::vector<int>{0}) << script << s.err;
      EXPECT_LT(s.ended[0], 600000u) << script << " seed " << seed;
    }
  }
}

// A title menu loop: configuration screens that lead back to the title, a continue button to the
// load screen and a quit button. The routes leave the loop for the story and avoid the button that
// ended the game last time.
TEST(Autoplay, LeavesMenuLoopsAndAvoidsWhatEndedTheGame) {
  const std::string script =
      "*define\ngame\n*start\n*title\nbtndef \"\"\n"
      "btn 1,0,0,100,50,0,0\nbtn 2,0,50,100,50,0,0\nbtn 3,0,100,100,50,0,0\nbtn 4,0,150,100,50,0,0\n"
      "btnwait %0\n"
      "if %0 == 1 goto *story\nif %0 == 2 systemcall load\nif %0 == 3 goto *config\nif %0 == 4 end\ngoto *title\n"
      "*config\nselect \"Back\",*title,\"Speed\",*speed\n*speed\ngoto *config\n"
      "*story\nselect \"a\",*a,\"b\",*b,\"c\",*c\n*a\nend\n*b\nend\n*c\nend\n";
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    const Session s = autoplay_script(script, seed, 8);
    EXPECT_EQ(s.reached, s.labels) << "seed " << seed << "\n" << s.coverage << s.err;
    // The quit button ends a route at most once: every other route plays the story.
    int quits = 0;
    for (const auto& reached : s.route_reached) quits += reached.count("story") == 0;
    EXPECT_LE(quits, 1) << "seed " << seed;
    for (uint32_t t : s.ended) EXPECT_LT(t, 600000u) << "seed " << seed;
  }
}

// A generated game of 200 labels behind a title menu loop (continue to the load screen, a
// configuration loop, quit), with two bad ends: ten routes reach at least 95 % of its labels. (The
// autoplay benchmark plays the game of 1,000 labels in twenty routes.)
TEST(Autoplay, RoutesReachMostOfABranchingGame) {
  const BranchingGame game = make_branching_game(200, 2);
  ASSERT_GE(game.labels, 200);
  const Session s = autoplay_script(game.script, 1, 10);
  EXPECT_GE(double(s.reached), 0.95 * double(s.labels)) << s.err;
  for (uint32_t t : s.ended) EXPECT_LT(t, 600000u);
}

// The program itself plays the bundled demo from its title, in routes that together reach every label
// of the demo (its story branches on the language, the road, the telescope and the ending), stopping
// when they have; each run ends through the script (status 0).
TEST(Autoplay, ProgramPlaysTheDemoReachingEveryLabel) {
  const std::string demo = std::string(KV_SOURCE_DIR) + "/demo";
  TempDir out;  // coverage and the player's files stay out of the source tree
  const std::string cov = out.path() + "/coverage.txt";
  const std::string cmd = std::string(KV_BINARY) + " --autoplay=1 --runs 8 --coverage '" + cov +
                          "' --exit-after 600000 --save-dir '" + out.path() + "' '" + demo + "' 2>&1 >/dev/null";
  CommandRun run = run_command(cmd);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("autoplay seed 1: labels reached"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("autoplay seed 2: labels reached"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" routes together: labels reached"), std::string::npos) << run.out;
  // The demo needs fewer than eight routes: the session stops once every label was reached.
  EXPECT_NE(run.out.find("autoplay: every label reached after "), std::string::npos) << run.out;
  std::ifstream in(cov);
  std::string line;
  size_t labels = 0;
  while (std::getline(in, line)) {
    const size_t star = line.find('*');
    ASSERT_NE(star, std::string::npos) << line;
    ++labels;
    EXPECT_GT(std::stoul(line.substr(0, star)), 0u) << line.substr(star) << " was not reached\n" << run.out;
  }
  EXPECT_GE(labels, 70u);
}

}  // namespace
}  // namespace kv::test
