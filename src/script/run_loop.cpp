#include "script/run_loop.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/autoplay.h"
#include "engine/engine.h"
#include "app/pump.h"
#include "debug/debug_window.h"
#include "player/lookback.h"
#include "persist/save_game.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/fast_form.h"
#include "script/loader.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/display_text.h"
#include "text/waits.h"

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

// Looks at the arguments of a command that has just run from the cache for the first time: a command
// with a decoded form (fast_form.h) gets it, provided the form ends where the command itself ended;
// any other command is marked as having none, so this runs once per position.
[[gnu::noinline]] void learn_fast_form(Engine& e, int32_t start, uint16_t command, uint16_t advance) {
  ScriptState& s = e.script;
  FastForm f;
  bool ok = decode_fast_form(e, uint16_t(command - 1), start + advance, f);
  if (ok) {
    // `if`/`notif` leave the variables alone, so the condition can be tested after the command.
    int32_t expected = f.next_pos;
    if (f.kind == kFastIf || f.kind == kFastNotif) {
      const int32_t saved = s.pos;
      apply_fast_form(e, f);
      expected = s.pos;
      s.pos = saved;
    }
    ok = s.pos == expected;
  }
  s.command_cache.set_fast_form(start, ok ? &f : nullptr);
}

// Runs the command at the script position: through its cache entry `hit` (its decoded form, or its
// handler with the position moved behind the token), or, without one, by reading the token.
inline void run_command_at(Engine& e, const CommandCacheEntry* hit) {
  ScriptState& s = e.script;
  const int32_t start = s.pos;
  if (!hit) {
    read_and_dispatch(e, start);
    return;
  }
  if (e.app.reset_pending) {
    game_start(e);
    return;
  }
  const uint32_t fast = hit->fast;
  if (fast != kFastUnknown && fast != kFastNone) {
    apply_fast_form(e, s.command_cache.fast_form(fast));
    return;
  }
  // The handler may add entries to the cache, which moves them: copy what is needed afterwards.
  const uint16_t command = hit->command, advance = hit->advance;
  s.pos = start + advance;
  kCommandTable[command - 1].handler(e);
  if (fast == kFastUnknown) learn_fast_form(e, start, command, advance);
}

// The cache entry of the command at `pos`; none while the debug window is open, since its trace needs
// the token as written, so a traced run always reads it.
inline const CommandCacheEntry* cached_command(const Engine& e, int32_t pos) {
  return debug_window_open(e) ? nullptr : e.script.command_cache.find(pos);
}

// Whether something must be done before each element: a trap armed, read flags kept, or the loop
// asked to restart or stop.
inline bool per_element_work(const Engine& e) {
  const ScriptState& s = e.script;
  return e.app.reinit || e.app.reset_request || s.traps_armed || !s.read_flags.empty();
}

// A save point falls before every element of the game while the text cursor stands at the top of an
// empty page and saving is on.
inline bool save_point_here(const Engine& e, RunMode mode) {
  return mode == RunMode::Game && e.script.save_point_request && e.text.cur.column == 0 && e.text.cur.line == 0;
}

// Commands that only compute and jump: they never show text, move the text cursor, wait or save, so
// the save point before them needs no snapshot of its own (the next element's one holds the same).
// One flag per command table entry.
const std::vector<uint8_t>& computing_commands() {
  static const std::vector<uint8_t> computing = [] {
    static const char* const kNames[] = {"mov",  "mov3", "mov4", "mov5", "mov6", "mov7", "mov8", "mov9",
                                         "mov10", "movl", "add",  "sub",  "inc",  "dec",  "mul",  "div",
                                         "mod",  "if",   "notif", "cmp", "goto", "gosub", "for", "next",
                                         "skip", "jumpf", "jumpb", "itoa", "itoa2", "atoi", "len", "mid",
                                         "rnd",  "rnd2", "sin",  "cos",  "tan",  "split"};
    std::vector<uint8_t> flags(all_commands().size(), 0);
    for (const char* name : kNames)
      if (const CommandEntry* c = find_command(name)) flags[size_t(c - kCommandTable)] = 1;
    return flags;
  }();
  return computing;
}

bool only_computes(const std::vector<uint8_t>& computing, const CommandCacheEntry* hit) {
  return hit && computing[hit->command - 1u];
}

// Whether `pos` is inside the last single-byte text line shown (after its backquote).
inline bool in_single_byte_line(const ScriptState& s, int32_t pos) {
  return pos > s.single_byte_begin && pos < s.single_byte_end;
}

// Runs blanks and commands one after another for as long as nothing needs doing between elements,
// counting each for the pump exactly as the full loop does; returns to the full loop at anything
// else, and returns true when the run loop must end (`game` in define mode, or quit).
bool run_quiet_elements(Engine& e, RunMode mode) {
  ScriptState& s = e.script;
  if (per_element_work(e)) return false;
  const std::vector<uint8_t>& computing = computing_commands();
  const char* buf = s.buffer.c_str();
  // A save point marked due stays due until a snapshot is taken, which only a handler or a save point
  // of a waiting element does; until then marking it again changes nothing and is skipped.
  bool marked_due = false;
  for (;;) {
    int32_t p = s.pos;
    uint8_t kind = kElementKind[(unsigned char)buf[p]];
    if ((kind != kBlank && kind != kCommand) || p == s.resume_pos || in_single_byte_line(s, p) ||
        english_display_line(e, p) ||
        s.elements_since_pump + 1 >= kElementsPerPump)
      return false;
    ++s.elements_since_pump;
    const bool save_point = save_point_here(e, mode);
    if (kind == kBlank) {  // nothing runs, so nothing can have changed
      if (save_point && !marked_due) {
        note_save_point(e, false);
        marked_due = true;
      }
      s.pos = p + 1;
      continue;
    }
    const CommandCacheEntry* entry = s.command_cache.find(p);
    if (save_point) {
      const bool can_wait = !only_computes(computing, entry);
      if (can_wait || !marked_due) note_save_point(e, can_wait);
      marked_due = !can_wait;
    }
    const CommandCacheEntry* hit = debug_window_open(e) ? nullptr : entry;
    const bool decoded = hit && hit->fast != kFastUnknown && hit->fast != kFastNone;
    run_command_at(e, hit);
    if (!decoded) marked_due = false;
    if ((mode == RunMode::Define && s.define_done) || e.app.quit) return true;
    if (per_element_work(e)) return false;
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
  if (e.app.menu.read_skip && (!inside || !(flags[byte] & bit))) input_stop_skip(e.app.input);
  if (inside) flags[byte] |= bit;
}

bool at_line_start(const Engine& e) {
  int32_t p = e.script.pos;
  if (p == 0) return true;
  char prev = e.script.buffer[size_t(p - 1)];
  return prev == '\n' || prev == '\r';
}

// 【name】 becomes [[name]] in the buffer itself, so the conversion happens once: each bracket
// byte becomes '[' or ']' (three of each in UTF-8, where a bracket takes three bytes), so no position
// in the script moves. `gettag` and the hook skip the extra '['.
void convert_lenticular_tag(Engine& e) {
  ScriptState& s = e.script;
  std::string& buf = s.buffer;
  const std::string& open = s.zenkakko_open;
  const std::string& close = s.zenkakko_close;
  std::fill_n(buf.begin() + s.pos, open.size(), '[');
  for (size_t p = size_t(s.pos) + open.size(); p < buf.size() && buf[p] != '\n';) {
    if (buf.compare(p, close.size(), close) == 0) {
      std::fill_n(buf.begin() + ptrdiff_t(p), close.size(), ']');
      break;
    }
    p += std::max<size_t>(1, e.codepage.char_length(buf, p));
  }
}

// Runs the text-line hook for a `[name]` tag at the script position (which stands on '[').
void run_name_tag_hook(Engine& e) {
  ScriptState& s = e.script;
  const char* buf = s.buffer.c_str();
  // The call returns to the tag's first '[' (of "[[" as well), so that a hook that leaves the tag
  // alone finds the whole tag as display text; `gettag` steps over the second '['.
  const int32_t tag_pos = s.pos;
  const int32_t name_at = s.pos + 1 + extra_tag_brackets(e, s.pos);
  std::string tag;
  for (int32_t p = name_at; buf[p] != 0 && buf[p] != ']' && buf[p] != '\n'; ++p) tag += buf[p];
  // The lookback keeps at most 255 bytes of a name tag.
  if (tag.size() > 255) tag.resize(255);
  if (stack_full(e)) script_error(e, "スタックエラー", "スタックが溢れました。");
  push_call_frame(e, tag_pos);
  lookback_set_tag(e, tag);
  jump_to_label(e, s.text_hook_label);
  s.save_point_request = false;
  s.text_hook_done = true;
  s.name_tag_hook_pos = tag_pos;
}

// True when the run loop is back at the '[' of a name tag whose hook returned without `gettag`: the
// hook has had its turn, and calling it again would repeat forever.
bool name_tag_hook_ran(const ScriptState& s) { return s.text_hook_done && s.pos == s.name_tag_hook_pos; }

}  // namespace

int32_t extra_tag_brackets(const Engine& e, int32_t tag_pos) {
  const char* buf = e.script.buffer.c_str();
  const int32_t most = e.codepage.utf8() ? 2 : 1;
  int32_t n = 0;
  while (n < most && buf[tag_pos + 1 + n] == '[') ++n;
  return n;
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
    if (s.traps_armed) check_traps(e);
    if (++s.elements_since_pump >= kElementsPerPump) {
      s.elements_since_pump = 0;
      pump_once(e);
      if (e.app.quit || e.app.reinit) return;
    }
    const char* buf = s.buffer.c_str();
    unsigned char c = (unsigned char)buf[s.pos];
    // Where a wait cut an expansion, the kept rest of it is display text whatever byte follows.
    // So is the rest of a single-byte line that a wait's subroutine returned into.
    const uint8_t kind = s.pos == s.resume_pos || in_single_byte_line(s, s.pos) || english_display_line(e, s.pos)
                             ? uint8_t(kText)
                             : kElementKind[c];
    if (save_point_here(e, mode))
      note_save_point(e, kind == kText || (kind == kCommand && !only_computes(computing_commands(), s.command_cache.find(s.pos))));
    mark_read(e, s.pos);
    switch (kind) {
      case kEndOfScript:
        script_error(e, "スクリプトエラー", "ファイルの終端に達しました。");
      case kBlank:
        ++s.pos;
        if (run_quiet_elements(e, mode)) return;
        continue;
      case kCommand:
        run_command_at(e, cached_command(e, s.pos));
        if ((mode == RunMode::Define && s.define_done) || e.app.quit) return;
        if (run_quiet_elements(e, mode)) return;
        continue;
      case kLabel:
        ++s.pos;
        s.label_log.add(read_token(e, token), e.codepage);
        autoplay_reached(e, token.view());
        continue;
      case kComment:
        s.pos = int32_t(strchrnul(buf + s.pos, '\n') - buf);
        continue;
      default:
        break;
    }
    if (c == '[' && s.text_hook_active && !name_tag_hook_ran(s)) {
      run_name_tag_hook(e);
      continue;
    }
    if (s.zenkakko && s.text_hook_active && s.buffer.compare(size_t(s.pos), s.zenkakko_open.size(),
                                                             s.zenkakko_open) == 0) {
      convert_lenticular_tag(e);
      run_name_tag_hook(e);
      continue;
    }
    // Display text.
    if (s.text_hook_active && !s.text_hook_done && at_line_start(e)) {
      push_call_frame(e, s.pos);
      lookback_set_tag(e, "");
      jump_to_label(e, s.text_hook_label);
      s.save_point_request = false;
      s.text_hook_done = true;
      continue;
    }
    if (mode == RunMode::Define)
      script_error(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
    s.text_hook_done = false;
    s.name_tag_hook_pos = -1;
    // A line that begins with a backquote is single-byte text (translated games): the backquote is
    // not shown and the line is laid out one byte per half cell, wrapped between words.
    bool single_byte = in_single_byte_line(s, s.pos);
    if (c == '`' && s.pos != s.resume_pos) {
      single_byte = true;
      s.single_byte_begin = s.pos++;
    } else if (!single_byte && english_display_line(e, s.pos)) {
      // English mode: the same for a line that begins with `>` (not shown), `"` or a plain word.
      single_byte = true;
      s.single_byte_begin = c == '>' ? s.pos++ : s.pos - 1;
    }
    // The range runs to the end of the script line: a textgosub wait ends the collected line early.
    if (single_byte) s.single_byte_end = int32_t(strchrnul(buf + s.pos, '\n') - buf);
    std::string line = collect_display_line(e, single_byte);
    if (s.linepage) line += '\\';
    if (s.linepage2) line += linepage2_mark(e);
    {
      // The record of where the line came from is valid while the text side has this line.
      struct LineShown {
        Engine& e;
        ~LineShown() { end_display_line(e); }
      } shown{e};
      s.display_line_data = line.data();
      display_text(e, line, single_byte);
    }
    if (e.app.reset_pending) game_start(e);
  }
}

}  // namespace kv
