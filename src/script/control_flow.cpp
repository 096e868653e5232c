// Control flow commands: jumps, subroutines, loops, skips and the tilde markers.
#include "engine/engine.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/display_text.h"

namespace kv {
namespace {

constexpr const char* kStackError = "スタックエラー";
constexpr const char* kForSyntax = "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。";

// A loop frame: variable number, end value, step, negated loop-start position (top).
struct LoopFrame {
  int32_t var, end, step, start;
};

// The loop frame on top of the stack. The caller has checked that the top entry is not a call frame;
// a stack too shallow to hold a loop frame is reported the same way as a frame of the wrong kind.
LoopFrame top_loop(Engine& e, const char* message) {
  ScriptState& s = e.script;
  if (s.depth < 4) script_error(e, kStackError, message);
  const int32_t* t = &s.stack[size_t(s.depth - 4)];
  return {t[0], t[1], t[2], t[3]};
}

bool loop_done(int32_t value, int32_t end, int32_t step) {
  return (value > end && step >= 1) || (value < end && step < 0);
}

}  // namespace

// Moves past the next statement that begins with `next`, without counting nesting.
void scan_past_next(Engine& e) {
  ScriptState& s = e.script;
  TokenBuffer token;
  for (;;) {
    if (read_token(e, token) == "next") return;
    const char* buf = s.buffer.c_str();
    int32_t p = s.pos;
    while (buf[p] != 0 && buf[p] != ':' && buf[p] != '\n') ++p;
    if (buf[p] == 0) {
      // The run loop reports the end of the script from here.
      s.pos = p;
      return;
    }
    s.pos = p + 1;
  }
}

void cmd_goto(Engine& e) { jump_to_label(e, read_label(e)); }

void cmd_gosub(Engine& e) {
  if (stack_full(e)) script_error(e, kStackError, "gosub文のせいでスタックが溢れました。");
  std::string label = read_label(e);
  push_call_frame(e, e.script.pos);
  jump_to_label(e, label);
}

void cmd_return(Engine& e) {
  ScriptState& s = e.script;
  if (s.depth == 0) script_error(e, kStackError, "returnとgosub文が正しく対応していません。");
  char c = skip_blanks(e.script);
  if (c != '\n' && c != ':' && c != ';' && c != 0) {
    std::string label = read_label(e);
    --s.depth;
    jump_to_label(e, label);
    return;
  }
  int32_t target = s.stack[size_t(--s.depth)];
  if (target < 0)
    script_error(e, kStackError,
                 "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにしてください。");
  if (target >= int32_t(s.buffer.size())) target = int32_t(s.buffer.size());
  s.pos = target;
  if (s.rclick_routine_active) {
    // The right-click routine is over: an interrupted click or page wait of the text starts again.
    s.rclick_routine_active = false;
    const ScriptState::InterruptedWait interrupted = s.rclick_interrupted;
    s.rclick_interrupted = ScriptState::InterruptedWait::None;
    if (interrupted == ScriptState::InterruptedWait::Click) display_text(e, "@");
    if (interrupted == ScriptState::InterruptedWait::Page) display_text(e, "\\");
  }
}

void cmd_noreturn(Engine& e) {
  if (e.script.depth == 0) script_error(e, kStackError, "noreturnとgosub文が正しく対応していません。");
  --e.script.depth;
}

void cmd_tablegoto(Engine& e) {
  int32_t n = read_number(e);
  for (int32_t i = 0; i < n; ++i) {
    read_comma(e);
    read_label(e);
  }
  read_comma(e);
  jump_to_label(e, read_label(e));
}

void cmd_jumpf(Engine& e) {
  ScriptState& s = e.script;
  const char* buf = s.buffer.c_str();
  int32_t p = s.pos;
  while (buf[p] != 0 && buf[p] != '~') ++p;
  if (buf[p] == 0) script_error(e, "エラー", "jumpf命令が~を見つけられませんでした。");
  s.pos = p + 1;
}

void cmd_jumpb(Engine& e) {
  ScriptState& s = e.script;
  const char* buf = s.buffer.c_str();
  int32_t p = s.pos;
  while (p >= 0 && buf[p] != '~') --p;
  if (p < 0) script_error(e, "エラー", "jumpb命令が~を見つけられませんでした。");
  s.pos = p + 1;
}

void cmd_skip(Engine& e) {
  ScriptState& s = e.script;
  int32_t n = read_number(e);
  const char* buf = s.buffer.c_str();
  int32_t p = s.pos;
  auto off_range = [&] { script_error(e, "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"); };
  if (n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      while (buf[p] != 0 && buf[p] != '\n') ++p;
      if (buf[p] == 0 || buf[p + 1] == 0) off_range();
      ++p;
    }
  } else if (n < 0) {
    // To the start of the current line, then back over -n line feeds to the start of that line.
    while (p > 0 && buf[p - 1] != '\n') --p;
    for (int32_t i = 0; i < -int64_t(n); ++i) {
      if (p == 0) off_range();
      --p;
      while (p > 0 && buf[p - 1] != '\n') --p;
    }
    if (p == 0) off_range();
  }
  s.pos = p;
}

void cmd_for(Engine& e) {
  ScriptState& s = e.script;
  if (s.depth >= kCallStackSize - 3) script_error(e, kStackError, "for文のせいでスタックが溢れました。");
  if (skip_blanks(e.script) != '%') script_error(e, "構文エラー", kForSyntax);
  ++s.pos;
  int32_t n = read_var_number(e);
  if (skip_blanks(e.script) != '=') script_error(e, "構文エラー", kForSyntax);
  ++s.pos;
  store_num(e, n, read_number(e));
  TokenBuffer token;
  if (read_token(e, token) != "to") script_error(e, "構文エラー", kForSyntax);
  int32_t end = read_number(e);
  int32_t step = 1;
  if (skip_blanks(e.script) == 's') {
    if (read_token(e, token) != "step") script_error(e, "構文エラー", kForSyntax);
    step = read_number(e);
  }
  if (loop_done(e.vars.num[size_t(n)], end, step)) {
    scan_past_next(e);
    return;
  }
  int32_t* t = &s.stack[size_t(s.depth)];
  t[0] = n;
  t[1] = end;
  t[2] = step;
  t[3] = -s.pos;
  s.depth += 4;
}

void cmd_next(Engine& e) {
  ScriptState& s = e.script;
  const char* message = "next文とfor文が正しく対応していません。";
  if (s.depth == 0 || s.stack[size_t(s.depth - 1)] > 0) script_error(e, kStackError, message);
  LoopFrame f = top_loop(e, message);
  int32_t n = checked_var(e, f.var);
  int32_t& var = e.vars.num[size_t(n)];
  var = int32_t(uint32_t(var) + uint32_t(f.step));
  if (!e.vars.bounded.empty()) apply_bounds(e);
  if (loop_done(var, f.end, f.step)) {
    s.depth -= 4;
    return;
  }
  // A loop start outside the script (a damaged saved stack) is clamped to its end.
  int32_t start = -f.start;
  s.pos = start >= 0 && start < int32_t(s.buffer.size()) ? start : int32_t(s.buffer.size());
}

void cmd_break(Engine& e) {
  ScriptState& s = e.script;
  const char* message = "break文とfor文が正しく対応していません。";
  if (s.depth > 0 && s.stack[size_t(s.depth - 1)] > 0) script_error(e, kStackError, message);
  top_loop(e, message);
  if (skip_blanks(e.script) == '*') {
    std::string label = read_label(e);
    s.depth -= 4;
    jump_to_label(e, label);
    return;
  }
  scan_past_next(e);
  s.depth -= 4;
}

void cmd_rgosub(Engine& e) {
  e.script.rclick_label = read_label(e);
  e.script.rclick_gosub = true;
}

void cmd_texec(Engine& e) {
  text_exec(e);
}

}  // namespace kv
