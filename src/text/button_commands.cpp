// Commands of buttons: defining the table, the settings of the button wait, its key options, the
// text buttons and the waits themselves.
#include <algorithm>

#include "engine/engine.h"
#include "graphics/scene.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/buttons.h"
#include "text/selection.h"
#include "text/text_window.h"

namespace kv {

namespace {

ButtonState& buttons(Engine& e) { return e.text.btn; }

// Sprite and extended sprite buttons; `min_cells` is the cell count the sprite must have.
void define_sprite_button(Engine& e, bool extended, int32_t min_cells) {
  // Every argument is read before the sprite is checked, so the script moves past the whole
  // command even when no button is made.
  int32_t sp = read_number(e);
  read_comma(e);
  int32_t number = read_number(e);
  std::string action;
  if (extended) {
    read_comma(e);
    action = read_string(e);
  }
  const Sprite& s = sprite_at(e, sp);
  // The cellcheck forms pass 2 here, so a sprite with a single cell makes no button with them,
  // while the other forms only need the sprite defined.
  if (!s.defined() || s.surface.cell_count < min_cells) return;
  ButtonEntry b = sprite_button(e, sp, number, extended);
  // For the non-extended forms `action` stays empty.
  b.action = std::move(action);
  add_button(e, b);
}

// The result variable of a wait: a numeric variable; a string variable is accepted and ignored.
struct WaitTarget {
  NumVarRef num;
  bool ignored = false;
};

// The first character picks the kind of target: '$' reads a string variable and marks the target
// ignored, '%' or '?' reads a numeric variable, and anything else reports a syntax error with the
// given message.
WaitTarget wait_target(Engine& e, const char* message) {
  char c = skip_blanks(e);
  WaitTarget w;
  if (c == '$') {
    read_str_var(e);
    w.ignored = true;
  } else if (c == '%' || c == '?') {
    w.num = read_num_var(e);
  } else {
    script_error(e, "構文エラー", message);
  }
  return w;
}

// An ignored target is never written, so a wait given a string variable still runs and just drops
// its result.
void store(Engine& e, const WaitTarget& w, int32_t value) {
  if (!w.ignored) set_num_var(e, w.num, value);
}

}  // namespace

void cmd_btndef(Engine& e) {
  char c = skip_blanks(e);
  bool clear_only = false;
  std::string spec;
  // A quote, backquote, '$', '(', newline or end of script means a string expression follows;
  // otherwise a word is read, and if it is not "clear" the position goes back so `read_string`
  // sees the whole argument.
  if (c != '"' && c != '`' && c != '$' && c != '(' && c != '\n' && c != 0) {
    int32_t start = e.script.pos;
    std::string word = read_token(e);
    if (word == "clear") clear_only = true;
    else e.script.pos = start;
  }
  if (!clear_only) spec = read_string(e);
  // The settings are reset both with and without "clear"; only the image depends on it.
  reset_button_settings(e);
  if (!clear_only) set_button_image(e, spec);
}

void cmd_btn(Engine& e) {
  // The seven numbers are: button number, left, top, width, height, source x and source y.
  int32_t v[7];
  for (int k = 0; k < 7; ++k) {
    if (k > 0) read_comma(e);
    v[k] = read_number(e);
  }
  ButtonEntry b;
  b.number = v[0];
  b.left = v[1];
  b.top = v[2];
  b.width = v[3];
  b.height = v[4];
  // Right and bottom are inclusive edges: left 10 with width 20 gives right 29.
  b.right = b.left + b.width - 1;
  b.bottom = b.top + b.height - 1;
  b.src_x = v[5];
  // A negative source y becomes 0; source x is kept as given.
  b.src_y = std::max(v[6], 0);
  add_button(e, b);
}

void cmd_spbtn(Engine& e) { define_sprite_button(e, false, 1); }
void cmd_existspbtn(Engine& e) { define_sprite_button(e, false, 1); }
void cmd_cellcheckspbtn(Engine& e) { define_sprite_button(e, false, 2); }
void cmd_exbtn(Engine& e) { define_sprite_button(e, true, 1); }
void cmd_cellcheckexbtn(Engine& e) { define_sprite_button(e, true, 2); }

// Unlike `spbtn`, the sprite is not checked, and the first entry with the same number is replaced
// in place rather than a second one being added.
void cmd_spbtn2(Engine& e) {
  int32_t sp = read_number(e);
  read_comma(e);
  int32_t number = read_number(e);
  ButtonEntry b = sprite_button(e, sp, number, false);
  for (ButtonEntry& entry : buttons(e).table) {
    if (entry.number == number) {
      entry = b;
      return;
    }
  }
  add_button(e, b);
}

// The wait runs this string before each action string when an extended button is hovered, and on
// its own when one is left.
void cmd_exbtn_d(Engine& e) { buttons(e).default_action = read_string(e); }

// Every text button with this number gets the string, not just the first.
void cmd_textexbtn(Engine& e) {
  int32_t number = read_number(e);
  read_comma(e);
  std::string s = read_string(e);
  for (TextButton& b : e.text.buttons)
    if (b.number == number) b.ex_string = s;
}

void cmd_cselbtn(Engine& e) {
  int32_t opt = read_number(e);
  read_comma(e);
  int32_t number = read_number(e);
  read_comma(e);
  int32_t x = read_number(e);
  read_comma(e);
  int32_t y = read_number(e);
  const SelectionState& s = e.text.select;
  if (opt < 0) script_error(e, "エラー", "cselbtnの選択肢番号が範囲外です。");
  // Scripts lay out a fixed row of buttons for menus with fewer options: an index past the options
  // given makes no button.
  if (size_t(opt) >= s.csel_texts.size()) return;
  const TextWindow& w = e.text.win;
  // Cells the option takes: a single-byte character is half of one.
  int32_t chars = int32_t(e.codepage.width(s.csel_texts[size_t(opt)]) + 1) / 2;
  ButtonEntry b;
  b.number = number;
  b.left = x;
  b.top = y;
  bool vertical = e.text.cur.orientation == 1;
  // Vertical text makes the button one cell wide and `chars` cells tall: with a pitch of 24 and a
  // width of 5, chars is (5+1)/2 = 3, giving 72 by 24 across or 24 by 72 down.
  b.width = vertical ? w.pitch_x : w.pitch_x * chars;
  b.height = vertical ? w.pitch_y * chars : w.pitch_y;
  b.right = b.left + b.width - 1;
  b.bottom = b.top + b.height - 1;
  // The option index is kept in `src_x` as -1 - opt (option 0 gives -1, option 2 gives -3); the
  // wait decodes it the same way when drawing the option.
  b.src_x = -1 - opt;
  b.src_y = 0;
  add_button(e, b);
}

void cmd_delbtn(Engine& e) {
  int32_t number = read_number(e);
  // The entry stays in the table, so indexes and the count of entries do not change; only its left
  // edge moves.
  for (ButtonEntry& b : buttons(e).table)
    if (b.number == number) b.left = 999;
}

void cmd_btncancel(Engine& e) {
  int32_t n = read_number(e);
  auto& table = buttons(e).table;
  // The last n entries are removed; a negative n removes none and an n above the size empties the
  // table (5 entries, n = 7: size 0).
  table.resize(table.size() - std::clamp<size_t>(size_t(std::max(n, 0)), 0, table.size()));
}

void cmd_maskbtn(Engine& e) { buttons(e).mask = read_number(e); }
void cmd_transbtn(Engine& e) { buttons(e).transparent_hits = true; }
void cmd_btnarea(Engine& e) { buttons(e).area = read_number(e); }
void cmd_btndown(Engine& e) { buttons(e).down_clicks = read_number(e) != 0; }

// A timeout of 0 or more ends the wait once that many milliseconds have passed, even while wave
// channel 0 plays.
void cmd_btntime(Engine& e) {
  buttons(e).timeout = read_number(e);
  buttons(e).timeout_waits_voice = false;
}
void cmd_btntimer(Engine& e) { cmd_btntime(e); }
// With this form the timeout is held back as long as wave channel 0 is playing.
void cmd_btntime2(Engine& e) {
  buttons(e).timeout = read_number(e);
  buttons(e).timeout_waits_voice = true;
}

// `elapsed` is whatever the last button wait recorded when it ended.
void cmd_getbtntimer(Engine& e) {
  WaitTarget w = wait_target(e, "getbtntimerの第一引数は数字変数です。");
  store(e, w, buttons(e).elapsed);
}

// During a wait, hovering a button whose number lies in [lo, hi] returns that number at once; a lo
// of 0 or less turns this off.
void cmd_getmouseover(Engine& e) {
  int32_t lo = read_number(e);
  read_comma(e);
  int32_t hi = read_number(e);
  buttons(e).over_min = lo;
  buttons(e).over_max = hi;
}

// With this set, Escape over a hovered entry moves the pointer to (x, y) and the wait continues
// instead of returning.
void cmd_escoutcursor(Engine& e) {
  int32_t x = read_number(e);
  read_comma(e);
  int32_t y = read_number(e);
  ButtonState& b = buttons(e);
  b.esc_cursor = true;
  b.esc_x = x;
  b.esc_y = y;
}

// Space is then not reported as a key result, even under `useescspc`.
void cmd_spclclk(Engine& e) { buttons(e).space_is_click = true; }
void cmd_getpageup(Engine& e) { buttons(e).keys.pageup = true; }
void cmd_getpage(Engine& e) { buttons(e).keys.page = true; }
void cmd_getinsert(Engine& e) { buttons(e).keys.insert = true; }
void cmd_getzxc(Engine& e) { buttons(e).keys.zxc = true; }
void cmd_getcursor(Engine& e) { buttons(e).keys.cursor = true; }
void cmd_gettab(Engine& e) { buttons(e).keys.tab = true; }
void cmd_getskipoff(Engine& e) { buttons(e).keys.skipoff = true; }
void cmd_getfunction(Engine& e) {
  buttons(e).keys.function = true;
  input_set_getfunction(e.app.input, true);
}
void cmd_getenter(Engine& e) {
  buttons(e).keys.enter = true;
  // Enter no longer counts as a click while the button waits read it.
  input_set_getenter(e.app.input, true);
}

void cmd_textbtnoff(Engine& e) { buttons(e).text_buttons_on = false; }

// If no text button has the number, the variable is set to an empty string.
void cmd_gettextbtnstr(Engine& e) {
  int32_t v = read_str_target(e, "構文エラー", "gettextbtnstrの第１引数は文字変数です。");
  read_comma(e);
  int32_t number = read_number(e);
  std::string text;
  for (const TextButton& b : e.text.buttons)
    if (b.number == number) {
      text = b.text;
      break;
    }
  set_str_var(e, v, text);
}

// The wait records this index when a text button is clicked; a negative value means nothing to
// erase.
void cmd_erasetextbtn(Engine& e) {
  int32_t k = buttons(e).last_text_button;
  if (k >= 0) draw_text_button(e, size_t(k), false);
}

void cmd_btnnowindowerase(Engine& e) { buttons(e).no_window_erase = true; }

// No value means another page was loaded during the wait, and nothing is stored. A result of 1 or
// more clears the table and the button image, so the next wait needs new definitions; 0 and
// negative codes keep them.
void cmd_btnwait(Engine& e) {
  WaitTarget w = wait_target(e, "btnwaitの第一引数は数字変数です。");
  const std::optional<int32_t> r = button_wait(e, ButtonWaitKind::Btnwait);
  if (!r) return;
  if (*r >= 1) {
    buttons(e).table.clear();
    set_button_image(e, "");
  }
  store(e, w, *r);
}

void cmd_btnwait2(Engine& e) {
  WaitTarget w = wait_target(e, "btnwaitの第一引数は数字変数です。");
  if (auto r = button_wait(e, ButtonWaitKind::Btnwait2)) store(e, w, *r);
}

void cmd_textbtnwait(Engine& e) {
  WaitTarget w = wait_target(e, "textbtnwaitの第一引数は数字変数です。");
  if (auto r = button_wait(e, ButtonWaitKind::TextBtnwait)) store(e, w, *r);
}

void cmd_selectbtnwait(Engine& e) {
  WaitTarget w = wait_target(e, "textbtnwaitの第一引数は数字変数です。");
  if (auto r = button_wait(e, ButtonWaitKind::SelectBtnwait)) store(e, w, *r);
}

// Nothing waits here: the variable gets 0 and all text buttons are dropped.
void cmd_tbtnwait(Engine& e) {
  WaitTarget w = wait_target(e, "tbtnwaitの第一引数は数字変数です。");
  store(e, w, 0);
  e.text.buttons.clear();
}

}  // namespace kv
