// State of the script engine's spine: the script buffer, the script position, the file end table,
// the label table, the call stack, the user-defined command list and the run loop's flags.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "script/name_log.h"

namespace kv {

constexpr int kMaxScriptFiles = 100;
constexpr int kMaxLabels = 10000;
constexpr int kCallStackSize = 1000;
constexpr int kMaxTokenLength = 254;

struct Label {
  int32_t pos = 0;
  std::string name;  // lower case
};

struct ScriptState {
  // Script buffer: the whole script, followed by a NUL that `buffer` keeps past size().
  std::string buffer;
  int32_t pos = 0;  // script position
  bool plain_text = false;  // loaded from numbered text files
  std::array<int32_t, kMaxScriptFiles> file_end{};

  std::vector<Label> labels;                         // in script order
  std::unordered_map<std::string, int32_t> label_index;  // name -> index into labels

  std::array<int32_t, kCallStackSize> stack{};
  int32_t depth = 0;

  std::vector<std::string> user_commands;           // `defsub` names, lower case, in definition order
  std::unordered_set<std::string> user_command_set;  // the same names, for the dispatcher's test

  NameLog label_log;
  NameLog file_log;

  // Run loop flags.
  bool define_mode = false;
  bool define_done = false;  // set by `game`
  // Read-flag array: bit (pos % 8) of byte (pos / 8) marks a position the run loop has been at.
  std::vector<uint8_t> read_flags;
  bool save_point_request = false;

  // Text-line hook (`pretextgosub`) and the display-text line options the run loop applies.
  bool text_hook_active = false;
  std::string text_hook_label;
  bool text_hook_done = false;
  bool zenkakko = false;
  bool textgosub_mode = false;  // `@` and `\` end a display line
  bool linepage = false;
  bool linepage2 = false;
  int32_t linepage2_margin = 0;
  // Traps are tested before every element only while one is armed (kept by the wait subsystem).
  bool traps_armed = false;
  // Elements run since the last pump, so a script that loops without waiting still answers the window.
  uint32_t elements_since_pump = 0;
};

}  // namespace kv
