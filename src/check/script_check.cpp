/*
 * Checks a loaded script without running it. outline_script splits the buffer into statements,
 * label definitions, display-text lines and unclosed strings. Checker walks them and reports
 * duplicate and undefined labels, unknown commands, unbalanced for/next, wrong argument counts,
 * missing picture, sound, movie and voice files, and variable numbers out of range, then sorts the
 * findings by buffer position. check_game_folder loads the script and builds the archive index
 * from the define block's settings before checking. run_script_check prints each finding with its
 * file and line through LineIndex and turns the result into an exit status.
 */
#include "check/script_check.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "engine/engine.h"
#include "app/startup.h"
#include "archive/archive_index.h"
#include "archive/file_resolver.h"
#include "check/script_walk.h"
#include "graphics/image_spec.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/variables.h"

namespace kv {
namespace {

// Commands whose argument count is fixed (max -1: any number from min on).
struct Form {
  std::string_view name;
  int min, max;
};
// check_form takes the first entry whose name equals the command exactly (after a leading '_' is
// removed); commands absent here get no count check.
constexpr Form kForms[] = {
    {"goto", 1, 1},     {"gosub", 1, 1},     {"csp", 1, 1},       {"msp", 3, 4},       {"amsp", 3, 4},
    {"vsp", 2, 2},      {"cell", 2, 2},      {"lsp", 2, 5},       {"lsph", 2, 5},      {"dwave", 2, 2},
    {"dwaveloop", 2, 2}, {"dwaveload", 2, 2}, {"dwavestop", 1, 1}, {"mov", 2, 2},       {"add", 2, 2},
    {"sub", 2, 2},      {"inc", 1, 1},       {"dec", 1, 1},       {"itoa", 2, 2},      {"atoi", 2, 2},
    {"len", 2, 2},      {"rnd", 2, 2},       {"rnd2", 3, 3},      {"wait", 1, 1},      {"delay", 1, 1},
    {"wave", 1, 1},     {"waveloop", 1, 1},  {"play", 1, 1},      {"playonce", 1, 1},  {"mp3", 1, 1},
    {"bgm", 1, 1},      {"bgmonce", 1, 1},   {"mp3loop", 1, 1},   {"mp3save", 1, 1},   {"bgmsave", 1, 1},
    {"loopbgm", 2, 2},  {"avi", 2, 2},       {"mpegplay", 2, 2},  {"mpegplay2", 3, 3}, {"btndef", 1, 1},
    {"spbtn", 2, 2},    {"btn", 7, 7},       {"spwait", 1, 1},    {"select", 2, -1},   {"selgosub", 2, -1},
    {"selnum", 2, -1},
    // The screen commands end with an effect: its number, then a duration and a mask picture as the
    // effect needs them.
    {"bg", 2, 4},       {"ld", 3, 5},        {"cl", 2, 4},        {"print", 1, 3},
};

enum class FileKind { Image, Sound, Movie };
struct FileArg {
  std::string_view name;
  int index;
  FileKind kind;
};
// `index` is the argument holding the file name. check_files tests every matching entry, so
// loopbgm checks both of its arguments.
constexpr FileArg kFileArgs[] = {
    {"lsp", 1, FileKind::Image},       {"lsph", 1, FileKind::Image},      {"bg", 0, FileKind::Image},
    {"ld", 1, FileKind::Image},        {"btndef", 0, FileKind::Image},    {"dwave", 1, FileKind::Sound},
    {"dwaveloop", 1, FileKind::Sound}, {"dwaveload", 1, FileKind::Sound}, {"wave", 0, FileKind::Sound},
    {"waveloop", 0, FileKind::Sound},  {"play", 0, FileKind::Sound},      {"playonce", 0, FileKind::Sound},
    {"mp3", 0, FileKind::Sound},       {"bgm", 0, FileKind::Sound},       {"bgmonce", 0, FileKind::Sound},
    {"mp3loop", 0, FileKind::Sound},   {"mp3save", 0, FileKind::Sound},   {"bgmsave", 0, FileKind::Sound},
    {"loopbgm", 0, FileKind::Sound},   {"loopbgm", 1, FileKind::Sound},   {"avi", 0, FileKind::Movie},
    {"mpegplay", 0, FileKind::Movie},  {"mpegplay2", 1, FileKind::Movie}, {"movie", 0, FileKind::Movie},
};

// "0.txt:12": the numbered file and line of a script position.
std::string finding_place(const Engine& e, const LineIndex& lines, int32_t pos) {
  ScriptLocation loc = lines.locate(pos);
  return std::to_string(loc.file) + e.script.script_ext + ":" + std::to_string(loc.line);
}

// Example: "vabc", "dvx" and "mvx" are voice tokens, but "v", "dv" and "mv" alone are not.
bool voice_token(std::string_view w) {
  if (w.size() > 1 && w[0] == 'v') return true;
  return w.size() > 2 && (w[0] == 'd' || w[0] == 'm') && w[1] == 'v';
}

class Checker {
 public:
  Checker(Engine& e, const ScriptOutline& outline, const LineIndex& lines)
      : e_(e), b_(e.script.buffer), outline_(outline), lines_(lines) {}

  // Label definitions and defsub names are gathered before the statement pass, so a jump or a user
  // command that appears before its definition is still known. run moves out_ away, so it is meant
  // to be called once.
  std::vector<CheckFinding> run() {
    const ScriptOutline& outline = outline_;
    std::unordered_map<std::string, int32_t> labels;
    for (const LabelDef& l : outline.labels) {
      // The first definition stays in the map, and each later one is reported with the first one's
      // place.
      auto [it, fresh] = labels.emplace(l.name, l.pos);
      if (!fresh) add(l.pos, "label *" + text(l.name) + " is defined twice (first at " + where(it->second) + ")");
    }
    std::unordered_set<std::string> user;
    for (const Statement& st : outline.statements)
      if (st.name == "defsub" && !st.args.empty()) user.insert(lower(arg_text(st.args[0])));

    std::vector<int32_t> open_for;
    for (const Statement& st : outline.statements) {
      std::string_view name = st.name;
      // A leading '_' forces the built-in command: the user-command lookup is skipped.
      bool builtin_only = !name.empty() && name[0] == '_';
      if (builtin_only) name.remove_prefix(1);
      bool is_user = !builtin_only && user.count(std::string(name));
      if (!is_user && !find_command(name) && !voice_token(name)) {
        add(st.pos, "unknown command '" + std::string(name) + "'");
        // An unknown command gets no label, argument or file checks.
        continue;
      }
      for (const ArgSpan& a : st.args) {
        // Only an argument of '*' plus at least one byte counts as a label reference. It is
        // lower-cased and reported only when it is all letters, digits and '_', so computed forms
        // pass.
        if (a.end > a.begin && b_[size_t(a.begin)] == '*' && a.end - a.begin > 1) {
          std::string label = lower(arg_text({a.begin + 1, a.end}));
          if (word_only(label) && !labels.count(label)) add(a.begin, "label *" + text(label) + " is not defined");
        }
      }
      // User commands still get their label arguments checked but no count or file checks.
      if (is_user) continue;
      if (name == "for") open_for.push_back(st.pos);
      else if (name == "next") {
        if (open_for.empty()) add(st.pos, "'next' without 'for'");
        else open_for.pop_back();
      }
      check_form(st, name);
      check_files(st, name);
      if (voice_token(name) && !find_command(name)) check_voice(st, name);
    }
    for (int32_t p : open_for) add(p, "'for' without 'next'");
    // Statement spans use non-display rules: quoted and backquoted strings are skipped whole.
    for (const Statement& st : outline.statements) check_variables(st.pos, st.end, false);
    const bool english = declares_english();
    for (const ArgSpan& line : outline.text_lines) {
      // A line that starts with a backquote is single-byte text: '%', '?' and '$' expand only
      // before a digit there, as in every line of a game that declares English text.
      const bool single_byte = english || b_[size_t(line.begin)] == '`';
      check_variables(line.begin, line.end, !single_byte);
    }
    for (int32_t p : outline.open_strings)
      add(p, "note: the string has no closing quote; it ends at the line end", true);
    // stable_sort keeps findings at the same position in the order they were found.
    std::stable_sort(out_.begin(), out_.end(), [](const CheckFinding& a, const CheckFinding& b) { return a.pos < b.pos; });
    return std::move(out_);
  }

 private:
  void add(int32_t pos, std::string message, bool note = false) { out_.push_back({pos, std::move(message), note}); }
  std::string text(std::string_view bytes) const { return script_text(e_, bytes); }
  std::string where(int32_t pos) const { return finding_place(e_, lines_, pos); }

  bool standing_letter_arg(ArgSpan a) const {
    const std::string t = lower(arg_text(a));
    return t == "l" || t == "c" || t == "r";
  }

  // Only the first of `game` and `english` in statement order decides, so an `english` after
  // `game` does not count.
  bool declares_english() const {
    for (const Statement& st : outline_.statements) {
      if (st.name == "game") return false;
      if (st.name == "english") return true;
    }
    return false;
  }

  // Variable numbers written as literals (`%9001`, `$70000`, `?5[0]`) beyond the variables there
  // are, in [begin, end) outside string literals. In a double-byte display line (`display`), a '%' or
  // '?' that names no variable is reported too: the engine reads a number there and stops.
  void check_variables(int32_t begin, int32_t end, bool display) {
    bool in_braces = false;
    bool in_segment = false;  // a backquote starts or ends a single-byte segment anywhere in a display line
    for (int32_t i = begin; i < end;) {
      const char c = b_[size_t(i)];
      // A multi-byte character is stepped over whole, so its trail byte is never read as a mark.
      const size_t n = e_.codepage.char_length(b_, size_t(i));
      if (n > 1) {
        i += int32_t(n);
        continue;
      }
      if (!display && (c == '"' || c == '`')) {
        const size_t close = b_.find(c, size_t(i) + 1);
        // An unclosed quote, or one whose close lies past `end`, skips to the end of the span.
        i = close == std::string::npos || close >= size_t(end) ? end : int32_t(close) + 1;
        continue;
      }
      if (display && c == '`') {
        in_segment = !in_segment;
        ++i;
        continue;
      }
      // Marks between '{' and '}' are ignored; in_braces follows the last brace seen.
      if (display && (c == '{' || c == '}')) in_braces = c == '{';
      const bool marks = c == '%' || c == '?' || (c == '$' && !display);
      if (!marks || in_braces || (display && i - begin >= 2 && b_[size_t(i) - 2] == '!')) {
        ++i;
        continue;
      }
      int32_t j = i + 1;
      int64_t number = 0;
      while (j < end && j - i <= 10 && b_[size_t(j)] >= '0' && b_[size_t(j)] <= '9') number = number * 10 + (b_[size_t(j++)] - '0');
      if (j > i + 1) {
        if (c != '?' && number >= kVarCount)  // '?' numbers an array, not a variable
          add(i, "variable " + std::string(1, c) + std::to_string(number) + " is out of range (0 … " +
                     std::to_string(kVarCount - 1) + ")");
      } else if (display && !in_segment) {  // in a segment a mark expands only before a digit
        // At the span's end the next character counts as '\n'. Example: a display line ending
        // "100%" is reported, as is "50%!", because '!' names no variable.
        const char d = j < end ? b_[size_t(j)] : '\n';
        const bool names_one = d == '%' || d == '?' || std::isalpha((unsigned char)d) || d == '_';
        if (!names_one)
          add(i, "'" + std::string(1, c) + "' in display text is read as a variable; write it full-width or in a "
                 "line that starts with a backquote");
      }
      i = j;
    }
  }
  std::string arg_text(ArgSpan a) const { return b_.substr(size_t(a.begin), size_t(a.end - a.begin)); }
  static std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
  }
  static bool word_only(std::string_view s) {
    for (char c : s)
      if (!std::isalnum((unsigned char)c) && c != '_') return false;
    return !s.empty();
  }

  void check_form(const Statement& st, std::string_view name) {
    for (Form f : kForms) {
      if (f.name != name) continue;
      int n = int(st.args.size());
      // `ld` with a letter other than l, c and r shows only the effect: `ld a,1` is complete.
      if (name == "ld" && n > 0 && !standing_letter_arg(st.args[0])) f.min = 2;
      bool pairs = name == "select" || name == "selgosub";
      if (n < f.min || (f.max >= 0 && n > f.max) || (pairs && n % 2 != 0)) {
        std::string expects = f.max < 0 ? (pairs ? "text and label pairs" : "at least " + std::to_string(f.min))
                                         : (f.min == f.max ? std::to_string(f.min) : std::to_string(f.min) + " to " + std::to_string(f.max));
        // Example: mov with 3 arguments gives "'mov' takes 2 arguments, 3 given". The singular
        // noun is used only when exactly one argument is expected.
        const char* noun = f.min == 1 && f.max == 1 ? " argument, " : " arguments, ";
        add(st.pos, "'" + std::string(name) + "' takes " + expects + noun + std::to_string(n) + " given");
      }
      return;
    }
  }

  // Large scripts name the same few hundred files thousands of times: each name is looked up once.
  bool file_exists(const std::string& name) {
    // The cache key is the exact spelling, so two spellings of one file are looked up separately.
    // A name counts as present when it is found either as a game file or in the archive index.
    auto [it, fresh] = exists_.try_emplace(name, false);
    if (fresh) it->second = resolve_game_file(e_, name).has_value() || archive_lookup(e_, name).has_value();
    return it->second;
  }

  void check_files(const Statement& st, std::string_view name) {
    for (const FileArg& f : kFileArgs) {
      if (f.name != name || size_t(f.index) >= st.args.size()) continue;
      std::string lit;
      // Only literal, non-empty string arguments are checked; names built from variables are
      // skipped.
      if (!literal_string(b_, st.args[size_t(f.index)], &lit) || lit.empty()) continue;
      std::string file = lit;
      if (f.kind == FileKind::Image) {
        if (name == "bg" && (lit == "black" || lit == "white" || lit[0] == '#')) continue;
        ImageSpec spec = parse_image_spec(lit);
        if (spec.error != ImageSpecError::None || spec.layer || spec.text || spec.file.empty()) continue;
        file = spec.file;
        // A picture counts as present when either the name itself or its jpeg_retry_name form
        // exists.
        if (file_exists(file) || file_exists(jpeg_retry_name(file))) continue;
      } else {
        if ((name == "play" || name == "playonce") && lit[0] == '*') continue;  // a CD track
        if (file_exists(file)) continue;
      }
      const char* kind = f.kind == FileKind::Image ? "picture" : f.kind == FileKind::Sound ? "sound" : "movie";
      add(st.args[size_t(f.index)].begin, std::string(kind) + " file \"" + text(file) + "\" not found");
    }
  }

  // Voice tokens name files in the voice folder: v<name> and dv<name> a WAV, mv<name> an MP3.
  void check_voice(const Statement& st, std::string_view name) {
    bool mp3 = name[0] == 'm';
    // Example: "mvhello" names voice\hello.mp3 and "dvx" names voice\x.wav.
    std::string_view rest = name.substr(name[0] == 'v' ? 1 : 2);
    std::string file = "voice\\" + std::string(rest) + (mp3 ? ".mp3" : ".wav");
    if (!file_exists(file)) add(st.pos, "voice file \"" + file + "\" not found");
  }

  Engine& e_;
  // b_ refers to the engine's script buffer, so positions in findings index that buffer.
  const std::string& b_;
  std::vector<CheckFinding> out_;
  std::unordered_map<std::string, bool> exists_;
  const ScriptOutline& outline_;
  const LineIndex& lines_;
};

}  // namespace

LineIndex::LineIndex(const Engine& e) : e_(e) {
  const std::string& b = e.script.buffer;
  // The newline positions are ascending by construction, which lets locate binary-search them.
  for (size_t p = b.find('\n'); p != std::string::npos; p = b.find('\n', p + 1)) newlines_.push_back(int32_t(p));
}

ScriptLocation LineIndex::locate(int32_t pos) const {
  const std::string& b = e_.script.buffer;
  const int32_t end = std::clamp<int32_t>(pos, 0, int32_t(b.size()));
  auto lines_before = [&](int32_t at) {
    return int32_t(std::lower_bound(newlines_.begin(), newlines_.end(), at) - newlines_.begin());
  };
  ScriptLocation loc;
  int32_t first_line_of_file = 0;
  // A container script has an empty file end table: it counts as file 0 from the buffer's start.
  if (e_.script.plain_text) {
    while (loc.file < kMaxScriptFiles - 1 && end > e_.script.file_end[size_t(loc.file)]) ++loc.file;
    // For plain-text scripts the file is the first one whose end is at or after the position,
    // capped at the last file. Its line numbering restarts after the previous file's end.
    if (loc.file > 0) first_line_of_file = lines_before(e_.script.file_end[size_t(loc.file - 1)] + 1);
  }
  loc.line = lines_before(end) - first_line_of_file + 1;
  if (e_.script.plain_text) step_back_from_missing_files(e_, end, loc);
  return loc;
}

std::vector<CheckFinding> check_script(Engine& e) {
  // Uses the script and archive state already in the engine; nothing is loaded or indexed here.
  const ScriptOutline outline = outline_script(e.script.buffer, e.codepage);
  const LineIndex lines(e);
  return Checker(e, outline, lines).run();
}

namespace {

// Where files are looked up depends on the archive settings of the define block; the check runs no
// command, so it takes them from the statements before `game`.
void apply_archive_settings(Engine& e, const ScriptOutline& outline) {
  // Only statements before `game` are read. kv2 and kv3 enable archives, and kvadir or addkvadir
  // with a single literal string set a folder.
  for (const Statement& st : outline.statements) {
    if (st.name == "game") break;
    std::string folder;
    if (st.name == "kv2") enable_archives(e, 1);
    else if (st.name == "kv3") enable_archives(e, 2);
    else if (st.args.size() == 1 && literal_string(e.script.buffer, st.args[0], &folder)) {
      if (st.name == "kvadir") set_archive_folder(e, folder);
      else if (st.name == "addkvadir") set_extra_archive_folder(e, folder);
    }
  }
}

}  // namespace

std::vector<CheckFinding> check_game_folder(Engine& e) {
  load_script(e);
  // Plain archives in the game folder are always looked at: a file in one is never reported missing.
  enable_archives(e, 0);
  const ScriptOutline outline = outline_script(e.script.buffer, e.codepage);
  apply_archive_settings(e, outline);
  // The index is built after the settings are applied, so lookups see the chosen archives and
  // folders.
  build_archive_index(e);
  const LineIndex lines(e);
  return Checker(e, outline, lines).run();
}

std::string format_finding(const Engine& e, const LineIndex& lines, const CheckFinding& f) {
  return finding_place(e, lines, f.pos) + ": " + f.message;
}

int run_script_check(const Options& options) {
  Options o = options;
  o.headless = true;
  o.single_instance = false;
  Engine e(platform::make_headless_platform(), o);
  // A folder setup failure exits with status 2 before any check.
  std::string err = prepare_folders(e, o.game_dir);
  if (!err.empty()) {
    std::fprintf(stderr, "kalvoret: %s\n", err.c_str());
    return 2;
  }
  // A failed chdir is only reported, and the check still runs.
  if (::chdir(e.app.program_dir.c_str()) != 0) std::perror("kalvoret: chdir");
  std::vector<CheckFinding> findings = check_game_folder(e);
  // Built after check_game_folder has loaded the script, so it indexes the buffer that the
  // findings point into.
  const LineIndex lines(e);
  size_t faults = 0;
  for (const CheckFinding& f : findings) {
    std::printf("%s\n", format_finding(e, lines, f).c_str());
    if (!f.note) ++faults;
  }
  if (!findings.empty()) std::fprintf(stderr, "kalvoret: %zu finding%s\n", findings.size(), findings.size() == 1 ? "" : "s");
  // Notes tell how the engine reads a tolerated form; they alone leave the script clean.
  return faults == 0 ? 0 : 1;
}

}  // namespace kv
