#include "script/run_loop.h"

#include "app/engine.h"
#include "app/pump.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

// After this many elements without a wait the run loop pumps once, so that a script busy in a loop
// still answers the window's close box and the exit deadline.
constexpr uint32_t kElementsPerPump = 4096;

// Marks the read-flag bit of a position; in read-skip mode an unread position ends skip mode.
void mark_read(Engine& e, int32_t pos) {
  auto& flags = e.script.read_flags;
  if (flags.empty()) return;
  size_t byte = size_t(pos) / 8;
  uint8_t bit = uint8_t(1u << (pos % 8));
  bool inside = byte < flags.size();
  if (e.app.menu.read_skip && (!inside || !(flags[byte] & bit))) e.app.input.skip_mode = false;
  if (inside) flags[byte] |= bit;
}

bool at_line_start(const Engine& e) {
  int32_t p = e.script.pos;
  if (p == 0) return true;
  char prev = e.script.buffer[size_t(p - 1)];
  return prev == '\n' || prev == '\r';
}

// Runs the text-line hook for a `[name]` tag at the script position (which stands on '[').
void run_name_tag_hook(Engine& e) {
  ScriptState& s = e.script;
  const char* buf = s.buffer.c_str();
  if (buf[s.pos + 1] == '[') ++s.pos;
  int32_t tag_pos = s.pos;
  std::string tag;
  for (int32_t p = s.pos + 1; buf[p] != 0 && buf[p] != ']' && buf[p] != '\n'; ++p) tag += buf[p];
  // The lookback keeps at most 255 bytes of a name tag.
  if (tag.size() > 255) tag.resize(255);
  if (stack_full(e)) script_error(e, "スタックエラー", "スタックが溢れました。");
  push_call_frame(e, tag_pos);
  if (e.hooks.lookback_tag) e.hooks.lookback_tag(e, tag);
  jump_to_label(e, s.text_hook_label);
  s.save_point_request = false;
  s.text_hook_done = true;
}

void append_fullwidth_number(std::string& out, int32_t v) {
  uint32_t mag = uint32_t(v);
  if (v < 0) {
    out += "\x81\x7C";  // full-width minus
    mag = 0u - mag;
  }
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  while (n > 0) {
    out += '\x82';
    out += char(0x4F + (digits[--n] - '0'));
  }
}

}  // namespace

std::string collect_display_line(Engine& e) {
  ScriptState& s = e.script;
  std::string line;
  bool in_braces = false;
  for (;;) {
    const char* buf = s.buffer.c_str();
    unsigned char c = (unsigned char)buf[s.pos];
    if (c == 0 || c == '\n') break;
    if (e.codepage.is_lead(c) && buf[s.pos + 1] != 0 && buf[s.pos + 1] != '\n') {
      line.append(buf + s.pos, 2);
      s.pos += 2;
      continue;
    }
    if (c == '{' || c == '}') {
      in_braces = c == '{';
      line += char(c);
      ++s.pos;
      continue;
    }
    if (in_braces) {
      line += char(c);
      ++s.pos;
      continue;
    }
    if (s.textgosub_mode && (c == '@' || c == '\\')) {
      line += char(c);
      ++s.pos;
      break;
    }
    if (c == '$') {
      line += read_string_term(e);
      continue;
    }
    if ((c == '%' || c == '?') && !(s.pos >= 2 && buf[s.pos - 2] == '!')) {
      append_fullwidth_number(line, read_number_term(e));
      continue;
    }
    line += char(c);
    ++s.pos;
  }
  return line;
}

void run_loop(Engine& e, RunMode mode) {
  ScriptState& s = e.script;
  if (mode == RunMode::Define) {
    jump_to_label(e, "define");
    s.define_done = false;
  }
  s.define_mode = mode == RunMode::Define;
  skip_blanks(e);
  TokenBuffer token;
  while (!e.app.reinit) {
    if (e.app.reset_request) {
      game_start(e);
      e.app.reset_request = false;
    }
    if (s.traps_armed && e.hooks.check_traps) e.hooks.check_traps(e);
    if (++s.elements_since_pump >= kElementsPerPump) {
      s.elements_since_pump = 0;
      pump_once(e);
      if (e.app.quit || e.app.reinit) return;
    }
    const char* buf = s.buffer.c_str();
    unsigned char c = (unsigned char)buf[s.pos];
    if (mode == RunMode::Game && s.save_point_request && e.hooks.save_point) e.hooks.save_point(e);
    mark_read(e, s.pos);

    switch (c) {
      case 0:
        script_error(e, "スクリプトエラー", "ファイルの終端に達しました。");
      case '\t': case '\n': case ' ': case ':': case '~':
        ++s.pos;
        continue;
      case '*': {
        ++s.pos;
        s.label_log.add(read_token(e, token));
        continue;
      }
      case ';':
        while (buf[s.pos] != 0 && buf[s.pos] != '\n') ++s.pos;
        continue;
      default: break;
    }
    if (c == '[' && s.text_hook_active) {
      run_name_tag_hook(e);
      continue;
    }
    if (c == 0x81 && (unsigned char)buf[s.pos + 1] == 0x79 && s.text_hook_active && s.zenkakko) {
      // 【name】 becomes [[name]] in the buffer itself, so the conversion happens once.
      s.buffer[size_t(s.pos)] = '[';
      s.buffer[size_t(s.pos) + 1] = '[';
      for (size_t p = size_t(s.pos) + 2; p + 1 < s.buffer.size(); ++p) {
        if ((unsigned char)s.buffer[p] == 0x81 && (unsigned char)s.buffer[p + 1] == 0x7A) {
          s.buffer[p] = ']';
          s.buffer[p + 1] = ']';
          break;
        }
        if (e.codepage.is_lead((unsigned char)s.buffer[p])) ++p;
      }
      run_name_tag_hook(e);
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
      run_command_at(e, mode);
      if ((mode == RunMode::Define && s.define_done) || e.app.quit) return;
      continue;
    }

    // Display text.
    if (s.text_hook_active && !s.text_hook_done && at_line_start(e)) {
      if (mode == RunMode::Game && s.save_point_request && e.hooks.save_point) e.hooks.save_point(e);
      push_call_frame(e, s.pos);
      if (e.hooks.lookback_tag) e.hooks.lookback_tag(e, "");
      jump_to_label(e, s.text_hook_label);
      s.save_point_request = false;
      s.text_hook_done = true;
      continue;
    }
    if (mode == RunMode::Define)
      script_error(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
    s.text_hook_done = false;
    std::string line = collect_display_line(e);
    if (s.linepage) line += '\\';
    if (s.linepage2) line += e.hooks.linepage2_mark ? e.hooks.linepage2_mark(e) : '@';
    if (e.hooks.display_text) e.hooks.display_text(e, line);
    if (e.app.reset_pending) game_start(e);
  }
}

}  // namespace kv
