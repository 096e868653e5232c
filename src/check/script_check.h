// The static script check for authors: reads the loaded script the way the run loop splits it
// (labels, comments, display-text lines, commands separated by ':') without running anything, and
// reports unknown commands, missing and doubled labels, unbalanced for/next, files named by literal
// arguments that exist neither in the game folder nor in its archives, and wrong argument counts of
// commands whose form is fixed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/error_report.h"

namespace kv {

struct Engine;
struct Options;

struct CheckFinding {
  int32_t pos = 0;      // script position
  std::string message;  // UTF-8
  bool note = false;    // how a tolerated form is read; a note alone leaves the exit status 0
};

// The file and line of script positions, from the line ends counted once: findings are placed
// without counting from the script's start each time.
class LineIndex {
 public:
  explicit LineIndex(const Engine& e);
  ScriptLocation locate(int32_t pos) const;

 private:
  const Engine& e_;
  std::vector<int32_t> newlines_;  // positions of the line ends, ascending
};

// Checks the script loaded into the engine; the findings are in script order.
std::vector<CheckFinding> check_script(Engine& e);
// Loads the script and the archive index of the engine's game folder (the current folder) and
// checks it: the whole pass of `--check` without the printing.
std::vector<CheckFinding> check_game_folder(Engine& e);

// "0.txt:12: message" for a finding, with the numbered file it came from.
std::string format_finding(const Engine& e, const LineIndex& lines, const CheckFinding& f);

// `kalvoret --check`: loads the game folder's script, prints the findings on stdout and returns the
// exit status (0 clean, 1 with findings, 2 when there is no script).
int run_script_check(const Options& options);

}  // namespace kv
