// A generated branching game for the autoplay tests and benchmark: a title screen of buttons in a
// menu loop (new game, continue to the load screen, a configuration loop, quit), then a story of
// stages. Each stage offers two to four options, some with a choice of their own, a few ending the
// game at once; the routes meet again at the next stage. Halfway the game saves to slot 1, so the
// load screen has something to load. The same arguments give the same script.
#pragma once
#include <cstdint>
#include <string>

namespace kv::test {

struct BranchingGame {
  std::string script;
  int labels = 0;  // labels of the script
};

inline BranchingGame make_branching_game(int wanted_labels, int bad_ends, uint32_t seed = 7) {
  BranchingGame g;
  uint32_t state = seed;
  auto next = [&](uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  std::string& s = g.script;
  auto label = [&](const std::string& name) {
    s += "*" + name + "\n";
    ++g.labels;
  };
  label("define");
  s += "game\n";
  label("start");
  label("title");
  s += "bg black,1\nbtndef \"\"\n"
       "btn 1,100,100,200,40,0,0\nbtn 2,100,150,200,40,0,0\nbtn 3,100,200,200,40,0,0\nbtn 4,100,250,200,40,0,0\n"
       "btnwait %0\n"
       "if %0 == 1 goto *stage0\n"
       "if %0 == 2 systemcall load\n"
       "if %0 == 3 goto *config\n"
       "if %0 == 4 end\n"
       "goto *title\n";
  label("config");
  s += "select \"Back\",*title,\"Text speed\",*config_speed,\"Volume\",*config_volume\n";
  label("config_speed");
  s += "goto *config\n";
  label("config_volume");
  s += "goto *config\n";
  // Stages until the wanted number of labels, less the ending's own.
  int stage = 0, bad_left = bad_ends;
  while (g.labels < wanted_labels - 1) {
    const std::string st = "stage" + std::to_string(stage);
    label(st);
    s += "\x82\xa0\x82\xa2\x82\xa4\\\n";
    if (stage == 20) s += "savegame 1\n";
    const int options = 2 + int(next(3));
    const bool bad_here = bad_left > 0 && stage % 7 == 3;
    std::string select = "select ";
    for (int k = 0; k < options; ++k) {
      const std::string to = bad_here && k == options - 1 ? st + "_bad" : st + "_" + std::to_string(k);
      select += (k ? "," : "") + std::string("\"\x82\xa0") + std::to_string(k) + "\",*" + to;
    }
    s += select + "\n";
    const std::string onward = "goto *stage" + std::to_string(stage + 1) + "\n";
    for (int k = 0; k < options; ++k) {
      if (bad_here && k == options - 1) {
        label(st + "_bad");
        s += "\x82\xa0\\\nend\n";
        --bad_left;
        continue;
      }
      const std::string opt = st + "_" + std::to_string(k);
      label(opt);
      s += "\x82\xa2@\n";
      if (next(4) == 0) {
        s += "select \"\x82\xa0\",*" + opt + "_a,\"\x82\xa2\",*" + opt + "_b\n";
        label(opt + "_a");
        s += onward;
        label(opt + "_b");
      }
      s += onward;
    }
    ++stage;
  }
  label("stage" + std::to_string(stage));
  s += "\x82\xa0\\\nend\n";
  return g;
}

}  // namespace kv::test
