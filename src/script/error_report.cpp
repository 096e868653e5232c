#include "script/error_report.h"

#include <algorithm>
#include <filesystem>

#include "app/engine.h"
#include "persist/save_game.h"

namespace kv {

std::string script_text(const Engine& e, std::string_view bytes) { return e.codepage.to_utf8(bytes); }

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
  if (e.script.plain_text && !std::filesystem::exists(e.app.program_dir + name) &&
      std::filesystem::exists(e.app.program_dir + "0" + name))
    name = "0" + name;
  std::string location = name + " line:" + std::to_string(loc.line);
  throw ScriptError(std::string(title), std::string(message), location, excerpt_at(e, e.script.pos));
}

void show_error_report(Engine& e, const ScriptError& err) {
  // With `errorsave` on, the game at its last save point goes to slot 999 before the report.
  try {
    error_save(e);
  } catch (const ScriptError&) {
  }
  e.platform.message_box(err.title, err.report(), platform::BoxButtons::Ok, platform::BoxIcon::None);
}

}  // namespace kv
