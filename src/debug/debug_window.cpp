#include "debug/debug_window.h"

#include <cstdio>

#include "app/pump.h"
#include "app/window_proc.h"
#include "script/error_report.h"

namespace kv {
namespace {

// The trace keeps this many bytes of earlier text when a line is appended.
constexpr size_t kTraceKeep = 999;

void append_log(Engine& e, const std::string& bytes) {
  if (e.debug.log_flag == 0) return;
  std::string path = e.app.program_dir + kDebugLogFile;
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Without a window the trace goes to the error stream, one line per entry.
void echo(Engine& e, const std::string& utf8) {
  if (!e.platform.capabilities().window) std::fprintf(stderr, "kalvoret: [debug] %s\n", utf8.c_str());
}

// Cuts UTF-8 text to at most `n` bytes at a character boundary.
std::string cut_utf8(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  size_t i = n;
  while (i > 0 && (uint8_t(s[i]) & 0xC0) == 0x80) --i;
  return s.substr(0, i);
}

}  // namespace

void open_debug_window(Engine& e) {
  platform::DebugView& w = e.debug.window;
  if (w.open) return;
  w.open = true;
  w.step = false;
  w.trace.clear();
  e.platform.set_debug_window(&w);
}

void close_debug_window(Engine& e) {
  e.debug.window.open = false;
  e.platform.set_debug_window(nullptr);
}

void debug_trace_command(Engine& e, std::string_view token) {
  const ScriptState& s = e.script;
  const std::string& buf = s.buffer;
  size_t pos = std::min(size_t(std::max(s.pos, 0)), buf.size());
  ScriptLocation at = locate(e, int32_t(pos));
  // The whole line the command stands on, line feed included.
  size_t begin = pos == 0 ? 0 : buf.rfind('\n', pos - 1);
  begin = begin == std::string::npos ? 0 : (pos == 0 ? 0 : begin + 1);
  size_t end = buf.find('\n', pos);
  end = end == std::string::npos ? buf.size() : end + 1;
  std::string line = buf.substr(begin, end - begin);
  std::string head = std::to_string(at.file) + e.script.script_ext + " line:" + std::to_string(at.line) + " 命令:";
  e.debug.window.trace = head + script_text(e, token) + "\r\n> " + script_text(e, line);
  append_log(e, e.codepage.from_utf8(head) + std::string(token) + "\r\n> " + line + "\r\n");
  echo(e, head + script_text(e, token) + " > " + script_text(e, line.substr(0, line.find_last_not_of("\r\n") + 1)));
}

void debug_trace_variable(Engine& e, std::string_view line) {
  std::string& trace = e.debug.window.trace;
  trace = cut_utf8(trace, kTraceKeep) + "\r\n" + std::string(line);
  append_log(e, e.codepage.from_utf8(line) + "\n");
  echo(e, std::string(line));
}

void debug_step_check(Engine& e) {
  platform::DebugView& w = e.debug.window;
  if (!w.open || !w.step) return;
  if (!e.platform.capabilities().dialogs) {
    // Without the window's own controls the step waits for the box, as a scripted answer gives it.
    e.platform.message_box("ステップ実行", "ステップ実行中", platform::BoxButtons::Ok, platform::BoxIcon::None);
    return;
  }
  // The debug window's step button runs the next command. Meanwhile the game stands still: its clicks
  // and keys are dropped, while closing the window, the menu and the timer work as ever.
  w.waiting = true;
  w.advance = false;
  struct Done {
    platform::DebugView& w;
    ~Done() { w.waiting = w.advance = false; }
  } done{w};
  while (w.open && w.step && !w.advance && !e.app.quit) {
    e.platform.poll();
    check_exit_deadline(e);
    platform::Message m;
    while (e.platform.queue().take(&m)) {
      using platform::MsgId;
      if (m.id == MsgId::Close || m.id == MsgId::Command || m.id == MsgId::Timer || m.id == MsgId::Paint)
        window_proc(e, m);
    }
    e.platform.sleep_ms(5);
  }
}

}  // namespace kv
