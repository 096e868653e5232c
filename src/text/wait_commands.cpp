// Commands of the waits, timers, automatic modes, traps and the text cursor queries.
#include <algorithm>

#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "graphics/image_loader.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/text_window.h"
#include "text/waits.h"

namespace kv {

namespace {

// A numeric variable argument, with the command's own message when something else stands there.
NumVarRef num_var_arg(Engine& e, const char* message) {
  // '%' and '?' are the two characters that start a numeric variable argument.
  char c = skip_blanks(e);
  if (c != '%' && c != '?') script_error(e, "構文エラー", message);
  return read_num_var(e);
}

int32_t str_var_arg(Engine& e, const char* message) {
  if (skip_blanks(e) != '$') script_error(e, "構文エラー", message);
  return read_str_var(e);
}

// The pair of numeric variables of `clickpos`, `getmousepos`, `getcursorpos` and `getnextline`.
void store_pair(Engine& e, const char* first, const char* second, int32_t a, int32_t b) {
  // Both variables are parsed before either is written. The caller computes the values before this
  // parse.
  NumVarRef x = num_var_arg(e, first);
  read_comma(e);
  NumVarRef y = num_var_arg(e, second);
  set_num_var(e, x, a);
  set_num_var(e, y, b);
}

enum class TrapWord { Label, Off, Stop, Resume, Bad };

// A '*' reads a label. Otherwise the first letter of the token, lowercased by OR 0x20, decides:
// 'o' off, 's' stop, 'r' resume. "Stop" and "sxyz" both give Stop; an empty token gives Bad.
TrapWord trap_word(Engine& e, std::string* label) {
  if (skip_blanks(e) == '*') {
    *label = read_label(e);
    return TrapWord::Label;
  }
  std::string w = read_token(e);
  char c = w.empty() ? 0 : char(w[0] | 0x20);
  return c == 'o' ? TrapWord::Off : c == 's' ? TrapWord::Stop : c == 'r' ? TrapWord::Resume : TrapWord::Bad;
}

// `stop` and `resume` of both trap kinds.
void trap_control(Engine& e, TrapWord w, std::string& label, TrapState& state) {
  // off forgets the label but leaves the state as it is.
  if (w == TrapWord::Off) {
    label.clear();
  } else if (w == TrapWord::Stop) {
    state = TrapState::Stopped;
  } else if (w == TrapWord::Resume) {
    // Resume jumps only when the trap fired while stopped and still has a label. The label is
    // moved out and cleared before the jump, so the trap is spent.
    bool fired = state == TrapState::FiredWhileStopped;
    state = TrapState::Armed;
    if (fired && !label.empty()) {
      std::string target = std::move(label);
      label.clear();
      jump_to_label(e, target);
    }
  }
}

void click_trap(Engine& e, TrapMode mode) {
  TextState& t = e.text;
  std::string label;
  TrapWord w = trap_word(e, &label);
  if (w == TrapWord::Bad)
    script_error(e, "エラー", "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  // Arming a click trap switches off the timer trap. Queued left-button-up and character messages
  // are dropped so an input already waiting does not fire the new trap at once.
  if (w == TrapWord::Label) {
    t.timer_trap = false;
    t.trap_label = label;
    t.trap_state = TrapState::Armed;
    t.trap_mode = mode;
    e.platform.take_backend_events();
    e.platform.queue().remove_all(platform::MsgId::LButtonUp);
    e.platform.queue().remove_all(platform::MsgId::Char);
  } else {
    trap_control(e, w, t.trap_label, t.trap_state);
  }
  update_traps_armed(e);
}

void set_cursor(Engine& e, bool relative) {
  int32_t n = read_number(e);
  if (n != 0 && n != 1) script_error(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  read_comma(e);
  // n is checked to be 0 or 1 before it indexes the two cursors.
  WaitCursor& c = e.text.cursors[size_t(n)];
  c.spec = read_string(e);
  read_comma(e);
  c.x = read_number(e);
  read_comma(e);
  c.y = read_number(e);
  c.relative = relative;
  load_image(e, c.image, c.spec);
}

}  // namespace

void cmd_click(Engine& e) { click_wait(e, WaitKind::None); }

// Loops until a click, a right-click cancel or a reset request. The result is 1 only for a click,
// so a cancel or a reset gives 0.
void cmd_lrclick(Engine& e) {
  ModalSetup setup;
  setup.start = ModalStart::HandleQueuedThenDrop;
  setup.right_click_cancels = true;
  ModalInput input(e, setup);
  ModalEventKind got = ModalEventKind::None;
  while (got != ModalEventKind::Click && got != ModalEventKind::Cancel && !e.app.reset_request) {
    got = input.next().kind;
    animation_tick(e);
  }
  e.script.result_value = got == ModalEventKind::Click ? 1 : 0;
  input_clear_clicks(e.app.input);
}

// The variables are parsed before the wait; the click position is stored after it.
void cmd_clickpos(Engine& e) {
  NumVarRef x = num_var_arg(e, "clickposの第一引数は数字変数です。");
  read_comma(e);
  NumVarRef y = num_var_arg(e, "clickposの第ニ引数は数字変数です。");
  click_wait(e, WaitKind::None);
  set_num_var(e, x, e.app.input.click_x);
  set_num_var(e, y, e.app.input.click_y);
}

void cmd_clickclear(Engine& e) { input_clear_click_position(e.app.input); }

void cmd_getmousepos(Engine& e) {
  store_pair(e, "getmouseposの第一引数は数字変数です。", "getmouseposの第ニ引数は数字変数です。", e.platform.mouse_x(),
             e.platform.mouse_y());
}

void cmd_isdown(Engine& e) {
  set_num_var(e, num_var_arg(e, "isdownの引数は数字変数です。"), key_held(e, platform::Key::MouseLeft) ? 1 : 0);
}

void cmd_wait(Engine& e) { timed_wait(e, read_number(e), false); }
void cmd_delay(Engine& e) { timed_wait(e, read_number(e), true); }
void cmd_spwait(Engine& e) { sprite_wait(e, read_number(e)); }
void cmd_resettimer(Engine& e) { e.text.timer_base = e.platform.now_ms(); }

void cmd_gettimer(Engine& e) {
  // The unsigned difference is cast to signed, so a wrap of the millisecond counter still gives
  // the elapsed time.
  set_num_var(e, num_var_arg(e, "gettimerの引数は数字変数です。"), int32_t(e.platform.now_ms() - e.text.timer_base));
}

// The deadline counts from the last resettimer, not from now, so an already-passed deadline
// returns at once. For example, base 1000, n = 500 and now 1600 give 1600 - 1500 = 100 ≥ 0. The
// signed difference keeps this true across a counter wrap.
void cmd_waittimer(Engine& e) {
  int32_t n = read_number(e);
  uint32_t deadline = e.text.timer_base + uint32_t(n);
  while (int32_t(e.platform.now_ms() - deadline) < 0 && !e.app.reset_request) {
    pump_or_idle(e);
    animation_tick(e);
  }
}

// 0 turns automatic clicking off. Either way, the menu's page display flag is cleared.
void cmd_autoclick(Engine& e) {
  e.text.autoclick_ms = read_number(e);
  e.app.menu.autoclick_active = e.text.autoclick_ms != 0;
  e.app.menu.page_display = false;
}

void cmd_automode(Engine&) {}
void cmd_automode_time(Engine& e) { e.text.auto_time = read_number(e); }

// Arguments in order: slider minimum, time, slider maximum.
void cmd_automode_time2(Engine& e) {
  e.text.auto_slider_min = read_number(e);
  read_comma(e);
  e.text.auto_time = read_number(e);
  read_comma(e);
  e.text.auto_slider_max = read_number(e);
}

void cmd_kidokumode(Engine& e) { e.app.menu.read_skip = read_number(e) != 0; }

void cmd_skipoff(Engine& e) { input_stop_skip_and_auto(e.app.input); }

void cmd_isskip(Engine& e) {
  const InputState& in = e.app.input;
  // Auto mode wins over skip: 2 auto, 1 skip, 0 neither.
  set_num_var(e, num_var_arg(e, "isskipの引数は数字変数です。"), in.auto_mode ? 2 : in.skip_mode ? 1 : 0);
}

void cmd_ispage(Engine& e) {
  // Reads textgosub_wait, so the result is 1 only while in a textgosub routine entered from a page
  // wait.
  set_num_var(e, num_var_arg(e, "ispageの引数は数字変数です。"), e.text.textgosub_wait == WaitKind::Page ? 1 : 0);
}

void cmd_isfull(Engine& e) {
  set_num_var(e, num_var_arg(e, "isfullの引数は数字変数です。"), e.platform.fullscreen() ? 1 : 0);
}

void cmd_trap(Engine& e) { click_trap(e, TrapMode::Left); }
void cmd_lr_trap(Engine& e) { click_trap(e, TrapMode::LeftRight); }
void cmd_trap2(Engine& e) { click_trap(e, TrapMode::LeftSkip); }
void cmd_lr_trap2(Engine& e) { click_trap(e, TrapMode::LeftRightSkip); }
void cmd_r_trap(Engine& e) { click_trap(e, TrapMode::Right); }

void cmd_timertrap(Engine& e) {
  TextState& t = e.text;
  std::string label;
  TrapWord w = trap_word(e, &label);
  if (w == TrapWord::Bad)
    script_error(e, "エラー", "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  // Arming sets the deadline to now + n ms. The click trap's label is left as it is.
  if (w == TrapWord::Label) {
    read_comma(e);
    int32_t n = read_number(e);
    t.timer_trap = true;
    t.timer_trap_label = label;
    t.timer_trap_state = TrapState::Armed;
    t.timer_trap_deadline = e.platform.now_ms() + uint32_t(n);
  } else {
    trap_control(e, w, t.timer_trap_label, t.timer_trap_state);
  }
  update_traps_armed(e);
}

// The variable is zeroed at once. For an array element, the array whose data holds the slot is
// found, and its number and the element's offset are recorded instead of the address.
void cmd_lr_trap_value(Engine& e) {
  char c = skip_blanks(e);
  if (c == '%' || c == '?') {
    NumVarRef v = read_num_var(e);
    set_num_var(e, v, 0);
    TextState::ClickValueTarget target;
    target.var = v.var;
    if (v.var < 0)
      for (const ArrayVar& a : e.vars.arrays)
        if (!a.data.empty() && v.slot >= a.data.data() && v.slot < a.data.data() + a.data.size()) {
          target.array = a.number;
          target.offset = size_t(v.slot - a.data.data());
        }
    e.text.lr_value_target = target;
    return;
  }
  // Anything other than a variable must be the word "off". At the end of the line c is 0, which
  // gives an empty word and the error.
  std::string w = c == 0 ? std::string() : read_token(e);
  if (w != "off") script_error(e, "エラー", "getclick命令の引数は数字変数です");
  e.text.lr_value_target.reset();
}

void cmd_setcursor(Engine& e) { set_cursor(e, true); }
void cmd_abssetcursor(Engine& e) { set_cursor(e, false); }

void cmd_clickvoice(Engine& e) {
  e.text.click_voice = read_string(e);
  read_comma(e);
  e.text.page_voice = read_string(e);
}

void cmd_getcursorpos(Engine& e) {
  const TextState& t = e.text;
  const TextWindow& w = t.win;
  int32_t x, y;
  if (t.cur.orientation == 1) {
    x = w.origin_x + (w.columns - t.cur.line - 1) * w.pitch_x;
    y = w.origin_y + t.cur.column * w.pitch_y + (t.cur.half ? w.pitch_y / 2 : 0);
  } else {
    // A half cell adds half a pitch: column 3 with half set gives 21 + 78 + 13 = 112.
    x = w.origin_x + t.cur.column * w.pitch_x + (t.cur.half ? w.pitch_x / 2 : 0);
    y = w.origin_y + t.cur.line * w.pitch_y;
  }
  const char* msg = "getcurposの第１，２引数は数字変数です。";
  store_pair(e, msg, msg, x, y);
}

void cmd_getnextline(Engine& e) {
  const TextWindow& w = e.text.win;
  const char* msg = "getnextlineの第１，２引数は数字変数です。";
  store_pair(e, msg, msg, w.origin_x, w.origin_y + (e.text.cur.line + 1) * w.pitch_y);
}

void cmd_checkpage(Engine& e) {
  NumVarRef v = num_var_arg(e, "checkpageの第一引数は数字変数です。");
  read_comma(e);
  int32_t n = read_number(e);
  // 1 when 0 ≤ n ≤ number of committed pages; with 3 pages, n = 0..3 gives 1 and n = 4 gives 0.
  set_num_var(e, v, n >= 0 && size_t(n) <= e.text.lookback.pages.size() ? 1 : 0);
}

void cmd_gettext(Engine& e) {
  int32_t v = str_var_arg(e, "gettextの引数は文字変数です。");
  std::string page = lookback_page(e, 0), out;
  for (size_t k = 0; k < page.size(); ++k) {
    uint8_t c = uint8_t(page[k]);
    // Multi-byte characters are copied whole, so a trail byte equal to '\\' or '\n' is kept. Only
    // single-byte newlines and backslashes are dropped.
    if (size_t n = e.codepage.char_length(page, k); n > 1) {
      out.append(page, k, n);
      k += n - 1;
    } else if (c != '\n' && c != '\\') {
      out += char(c);
    }
  }
  set_str_var(e, v, out);
}

// A '$' argument receives ret_string. A numeric variable or array element receives the script's
// shared result value.
void cmd_getret(Engine& e) {
  char c = skip_blanks(e);
  if (c == '$') {
    set_str_var(e, read_str_var(e), e.text.ret_string);
  } else if (c == '%' || c == '?') {
    set_num_var(e, read_num_var(e), e.script.result_value);
  } else {
    script_error(e, "構文エラー", "getretの第一引数は数字／文字変数／配列です。");
  }
}

}  // namespace kv
