// Runs a script in an engine whose platform records what reaches the window, with settings the test
// makes before the run (for instance to note every click-wait voice).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/harness.h"

namespace kv::test {

struct Presented {
  uint32_t at_ms;
  int x, y, w, h;
};

struct RecordingRun {
  RunResult result;
  std::vector<Presented> presents;
  std::vector<std::string> voices;  // "c" for each finished click wait, "p" for each page wait
};

// `setup` runs on the engine before the script starts. Click voices "c" and "p" are set up by the
// script prefix this function adds.
RecordingRun run_recording(const std::string& body, const RunOptions& opts = {},
                           const std::function<void(Engine&)>& setup = {});

}  // namespace kv::test
