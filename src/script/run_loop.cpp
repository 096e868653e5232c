#include "script/run_loop.h"

#include <array>
#include <cstring>

#include "app/engine.h"
#include "app/pump.h"
#include "debug/debug_window.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

// What the run loop does with an element, by its first byte.
enum ElementKind : uint8_t { kText, kEndOfScript, kBlank, kLabel, kComment, kCommand };

constexpr std::array<uint8_t, 256> make_element_kinds() {
  std::array<uint8_t, 256> k{};
  k[0] = kEndOfScript;
  for (unsigned char c : {'\t', '\n', ' ', ':', '~'}) k[c] = kBlank;
  k['*'] = kLabel;
  k[';'] = kComment;
  for (int c = 'a'; c <= 'z'; ++c) k[size_t(c)] = k[size_t(c - 'a' + 'A')] = kCommand;
  k['_'] = kCommand;
  return k;
}
constexpr std::array<uint8_t, 256> kElementKind = make_element_kinds();

// After this many elements without a wait the run loop pumps once, so that a script busy in a loop
// still answers the window's close box and the exit deadline.
constexpr uint32_t kElementsPerPump = 4096;

// Runs the command at the script position, through the per-position cache of the command it names.
inline void run_command_at(Engine& e) {
  ScriptState& s = e.script;
  int32_t start = s.pos;
  // The debug trace needs the token as written, so a traced run always reads it.
  if (size_t(start) < s.command_cache.size() && !debug_window_open(e)) {
    CommandCacheEntry c = s.command_cache[size_t(start)];
    if (c.command != 0) {
      if (e.app.reset_pending) {
        game_start(e);
        return;
      }
      s.pos = start + c.advance;
      kCommandTable[c.command - 1].handler(e);
      return;
    }
  }
  read_and_dispatch(e, start);
}

// Whether something must be done before each element: a trap armed, read flags kept, a save point
// requested, or the loop asked to restart or stop.
inline bool per_element_work(const Engine& e, RunMode mode) {
  const ScriptState& s = e.script;
  return e.app.reinit || e.app.reset_request || s.traps_armed || !s.read_flags.empty() ||
         (mode == RunMode::Game && s.save_point_request);
}

// Runs blanks and commands one after another for as long as nothing needs doing between elements,
// counting each for the pump exactly as the full loop does; returns to the full loop at anything
// else, and returns true when the run loop must end (`game` in define mode, or quit).
bool run_quiet_elements(Engine& e, RunMode mode) {
  ScriptState& s = e.script;
  if (per_element_work(e, mode)) return false;
  const char* buf = s.buffer.c_str();
  for (;;) {
    int32_t p = s.pos;
    uint8_t kind = kElementKind[(unsigned char)buf[p]];
    if ((kind != kBlank && kind != kCommand) || p == s.resume_pos || s.elements_since_pump + 1 >= kElementsPerPump)
      return false;
    ++s.elements_since_pump;
    if (kind == kBlank) {  // nothing runs, so nothing can have changed
      s.pos = p + 1;
      continue;
    }
    run_command_at(e);
    if ((mode == RunMode::Define && s.define_done) || e.app.quit) return true;
    if (per_element_work(e, mode)) return false;
    buf = s.buffer.c_str();
  }
}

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

}  // namespace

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

    // Where a wait cut an expansion, the kept rest of it is display text whatever byte follows.
    const uint8_t kind = s.pos == s.resume_pos ? uint8_t(kText) : kElementKind[c];
    switch (kind) {
      case kEndOfScript:
        script_error(e, "スクリプトエラー", "ファイルの終端に達しました。");
      case kBlank:
        ++s.pos;
        if (run_quiet_elements(e, mode)) return;
        continue;
      case kCommand:
        run_command_at(e);
        if ((mode == RunMode::Define && s.define_done) || e.app.quit) return;
        if (run_quiet_elements(e, mode)) return;
        continue;
      case kLabel:
        ++s.pos;
        s.label_log.add(read_token(e, token));
        continue;
      case kComment:
        s.pos = int32_t(strchrnul(buf + s.pos, '\n') - buf);
        continue;
      default:
        break;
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
    if (e.hooks.display_text) {
      // The record of where the line came from is valid while the text side has this line.
      struct LineShown {
        Engine& e;
        ~LineShown() { end_display_line(e); }
      } shown{e};
      s.display_line_data = line.data();
      e.hooks.display_text(e, line);
    }
    if (e.app.reset_pending) game_start(e);
  }
}

}  // namespace kv
