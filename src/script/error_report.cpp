#include "script/error_report.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/engine.h"
#include "persist/save_game.h"

namespace kv {

std::string script_text(const Engine& e, std::string_view bytes) { return e.codepage.to_utf8(bytes); }

namespace {

// Whether numbered file `file` added nothing but its closing line feed (absent or empty).
bool file_is_empty(const ScriptState& s, int file) {
  const int32_t start = file == 0 ? 0 : s.file_end[size_t(file - 1)] + 1;
  return s.file_end[size_t(file)] <= start;
}

}  // namespace

// A position in the line feeds that stand for absent files behind the script (a script that runs off
// its end stops there) belongs to the last line of the last file that holds text.
void step_back_from_missing_files(const Engine& e, int32_t end, ScriptLocation& loc) {
  const ScriptState& s = e.script;
  if (!file_is_empty(s, loc.file)) return;
  int file = loc.file;
  while (file > 0 && file_is_empty(s, file)) --file;
  if (file_is_empty(s, file)) return;
  const int32_t start = file == 0 ? 0 : s.file_end[size_t(file - 1)] + 1;
  const int32_t stop = std::min(s.file_end[size_t(file)], end);
  loc.file = file;
  loc.line = 1 + int(std::count(s.buffer.begin() + start, s.buffer.begin() + stop, '\n'));
  // The last line of a file ending in a line feed is the one that line feed closes.
  if (stop > start && s.buffer[size_t(stop - 1)] == '\n') --loc.line;
}

ScriptLocation locate(const Engine& e, int32_t pos) {
  const std::string& buf = e.script.buffer;
  int32_t end = std::clamp<int32_t>(pos, 0, int32_t(buf.size()));
  ScriptLocation loc;
  int lines_before_file = 0;
  int lines = 0;
  // A container script has an empty file end table: it counts as file 0 from the buffer's start.
  for (int32_t i = 0; i < end; ++i) {
    if (e.script.plain_text) {
      while (loc.file < kMaxScriptFiles - 1 && i > e.script.file_end[size_t(loc.file)]) {
        ++loc.file;
        lines_before_file = lines;
      }
    }
    if (buf[size_t(i)] == '\n') ++lines;
  }
  if (e.script.plain_text) {
    while (loc.file < kMaxScriptFiles - 1 && end > e.script.file_end[size_t(loc.file)]) {
      ++loc.file;
      lines_before_file = lines;
    }
  }
  loc.line = lines - lines_before_file + 1;
  if (e.script.plain_text) step_back_from_missing_files(e, end, loc);
  return loc;
}

namespace {

std::string excerpt_at(const Engine& e, int32_t pos) {
  const std::string& buf = e.script.buffer;
  int32_t end = std::clamp<int32_t>(pos, 0, int32_t(buf.size()));
  // Start at the third-last line feed before the position, or at the buffer's start.
  int32_t start = 0;
  int found = 0;
  for (int32_t i = end - 1; i >= 0; --i) {
    if (buf[size_t(i)] == '\n' && ++found == 3) {
      start = i;
      break;
    }
  }
  int32_t last_lf = -1;
  for (int32_t i = end - 1; i >= start; --i)
    if (buf[size_t(i)] == '\n') {
      last_lf = i;
      break;
    }
  std::string out;
  for (int32_t i = start; i < end; ++i) {
    out += buf[size_t(i)];
    if (buf[size_t(i)] == '\n') out += i == last_lf ? '>' : '|';
  }
  return script_text(e, out);
}

}  // namespace

[[noreturn]] void script_error(Engine& e, std::string_view title, std::string_view message) {
  ScriptLocation loc = locate(e, e.script.pos);
  // The location names the file as "%d.txt", or "0%d.txt" when only the zero-padded name exists.
  std::string name = std::to_string(loc.file) + e.script.script_ext;
  // The checks cannot throw: an unreadable folder must not replace the script error being reported.
  std::error_code ec;
  if (e.script.plain_text && !std::filesystem::exists(e.app.program_dir + name, ec) &&
      std::filesystem::exists(e.app.program_dir + "0" + name, ec))
    name = "0" + name;
  std::string location = name + " line:" + std::to_string(loc.line);
  throw ScriptError(std::string(title), std::string(message), location, excerpt_at(e, e.script.pos));
}

void show_error_report(Engine& e, const ScriptError& err) {
  // With `errorsave` on, the game at its last save point goes to slot 999 before the report.
  // A save that fails (a script error, or a file system error) must not keep the report from showing.
  try {
    error_save(e);
  } catch (const ScriptError&) {
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "kalvoret: the error save failed: %s\n", ex.what());
  }
  e.platform.message_box(err.title, err.report(), platform::BoxButtons::Ok, platform::BoxIcon::None);
}

}  // namespace kv
