// State of the script engine's spine: the script buffer, the script position, the file end table,
// the label table, the call stack, the user-defined command list and the run loop's flags.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "script/command_cache.h"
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

// The one open CSV file of the `csv…` commands.
struct CsvState {
  std::FILE* file = nullptr;
  std::string name;         // as given to `csvopen`
  std::string path;         // the file opened
  bool writing = false;
  bool scrambled = false;
  bool remove_on_close = false;  // extracted from an archive for reading
  bool first_row = true;
  bool eof = false;         // a read has reached the end of the file
  CsvState() = default;
  CsvState(const CsvState&) = delete;
  CsvState& operator=(const CsvState&) = delete;
  ~CsvState() {
    if (file) std::fclose(file);
  }
};

// Process-wide switches set by mode commands and read by other subsystems.
struct ModeFlags {
  bool usewheel = false;     // the wheel takes part in button waits
  bool useescspc = false;    // Esc and Space take part in button waits
  bool nodv = false;         // missing wave-channel sounds are skipped
  bool noloaderror = false;  // missing images, sounds and movies are skipped
  bool lumiro = false;       // presentation variant of selections, buttons and the lookback
  bool pelka = false;        // composition variant
};

// One element of an expression being read (operands, operators, parentheses), kept in a per-engine
// arena so that reading an expression allocates nothing once the arena has grown.
struct ExprItem {
  enum Kind : uint8_t { Operand, Add, Sub, Mul, Div, Mod, Open, Close } kind;
  int32_t value;
};

// A part of a collected display line: bytes [line_begin, line_end) of the line, read from script
// positions [script_begin, script_end). Literal parts were copied byte for byte; the others are the
// text of a variable expansion (script_begin -1: text kept from an earlier line, see resume_text).
struct DisplaySpan {
  uint32_t line_begin, line_end;
  int32_t script_begin, script_end;
  bool literal;
};

struct ScriptState {
  // Script buffer: the whole script, followed by a NUL that `buffer` keeps past size().
  std::string buffer;
  int32_t pos = 0;  // script position
  bool plain_text = false;  // loaded from numbered text files
  const char* script_ext = ".txt";  // the numbered files' extension: ".txt", or ".utf" for UTF-8 scripts
  std::array<int32_t, kMaxScriptFiles> file_end{};

  std::vector<Label> labels;                         // in script order
  std::unordered_map<std::string, int32_t> label_index;  // name -> index into labels

  std::array<int32_t, kCallStackSize> stack{};
  int32_t depth = 0;

  std::vector<std::string> user_commands;           // `defsub` names, lower case, in definition order
  std::unordered_set<std::string> user_command_set;  // the same names, for the dispatcher's test

  std::string game_id;  // `;gameid NAME`, in the game's code page; "" when the script names none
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
  // The '[' of the name tag whose hook is running and has not taken the tag with `gettag`; -1 when
  // none. A hook that returns without `gettag` comes back to this '[', which is then display text.
  int32_t name_tag_hook_pos = -1;
  bool zenkakko = false;
  std::string zenkakko_open, zenkakko_close;  // 【 and 】 in the game's code page
  bool textgosub_mode = false;  // `@` and `\` end a display line
  bool linepage = false;
  bool linepage2 = false;
  int32_t linepage2_margin = 0;
  // Where the parts of the display line being shown came from (display_line.h). `display_line_data`
  // identifies that line while the display-text processor has it, else null.
  std::vector<DisplaySpan> display_spans;
  const char* display_line_data = nullptr;
  uint32_t display_line_length = 0;  // bytes collected, before any end mark
  int32_t display_line_end = 0;      // script position after the collected line
  // Script positions of the last single-byte text line (a line that begins with a backquote): a line
  // resumed inside it, after a wait's subroutine, is laid out the same way.
  int32_t single_byte_begin = -1, single_byte_end = -1;
  // The rest of an expansion a wait cut off, shown in front of the next line collected at resume_pos.
  std::string resume_text;
  int32_t resume_pos = -1;
  // Traps are tested before every element only while one is armed (kept by the wait subsystem).
  bool traps_armed = false;
  // State of `rnd`: the C library's rand() sequence, seeded from the clock at each re-initialisation.
  uint32_t rand_state = 1;
  // Programs started by `shell` and `winexec`, reaped once they end.
  std::vector<int> children;

  // The shared result value that `getret` reads and several commands set.
  int32_t result_value = 0;

  ModeFlags modes;
  CsvState csv;
  // The two lines of the about box (`versionstr`).
  std::string version_line1, version_line2;
  bool custom_cursor = false;  // `mousecursor` set a cursor from a file

  // Right-click routine (`rgosub`): its label, whether the right click calls it, and while it runs
  // which wait it interrupted (its `return` processes a click or page wait again).
  enum class InterruptedWait : uint8_t { None, Click, Page, Selection };
  std::string rclick_label;
  bool rclick_gosub = false;
  bool rclick_routine_active = false;
  InterruptedWait rclick_interrupted = InterruptedWait::None;

  std::vector<ExprItem> expr_arena;
  int32_t reader_depth = 0;  // nesting of the readers (%%%…, ?n[...] inside expressions)
  // Commands read at script positions, cleared when the script or the user-defined commands change.
  CommandCache command_cache;

  // Elements run since the last pump, so a script that loops without waiting still answers the window.
  uint32_t elements_since_pump = 0;
};

}  // namespace kv
