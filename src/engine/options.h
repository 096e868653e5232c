// Command-line options of the kalvoret program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct Options {
  bool headless = false;
  std::string input_file;     // scripted input (headless driver)
  uint32_t autoclick_ms = 0;  // a left click every N virtual ms
  uint32_t exit_after_ms = 0; // end as by `end` at this virtual time
  int codepage = 932;
  std::string save_dir;
  std::string audio_out;      // WAV file receiving everything the mixer produced
  std::string game_dir;       // empty: decided by the program (executable's folder or current folder)
  bool single_instance = true;
  bool check = false;         // `--check`: the static script check instead of a run
  bool autoplay = false;      // `--autoplay[=SEED]`: unattended play with random choices
  uint32_t autoplay_seed = 1;
  std::string coverage_file;  // `--coverage FILE`: per-label coverage of an autoplay run
  std::string plugin_dir;     // `--plugin-dir DIR`: plug-ins not in the game folder are looked for here
  uint32_t autoplay_runs = 1; // `--runs N`: up to N routes one after another, sharing what was learnt
  bool allow_shell = false;   // `--allow-shell`: headless and autoplay runs may start programs too
};

struct ParsedOptions {
  Options options;
  bool show_help = false;
  bool show_version = false;
  std::string error;  // non-empty: a usage error
};

ParsedOptions parse_options(const std::vector<std::string>& args);
const char* usage_text();

}  // namespace kv
