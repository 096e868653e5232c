// Handlers of the shell's commands: the menu customisation, menu commands run by the script, message
// boxes, input dialogs and the screen edit field.
#include <cstdlib>

#include "engine/engine.h"
#include "app/input_dialogs.h"
#include "app/menu_commands.h"
#include "app/menu_model.h"
#include "app/text_field.h"
#include "app/window_proc.h"
#include "player/speech.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "script/utility.h"

namespace kv {

// ---- Menu customisation -------------------------------------------------------------------------

void cmd_resetmenu(Engine& e) { menu_reset(e); }

void cmd_insertmenu(Engine& e) {
  // The check comes first: a script without `resetmenu` stops before its arguments are read.
  if (!e.app.menu_bar.custom) script_error(e, "エラー", "resetmenuを使わないとメニューをカスタムできません。");
  std::string text = read_string(e);
  read_comma(e);
  std::string name = read_token(e);
  int32_t depth = 0;
  if (read_optional_comma(e)) depth = read_number(e);
  menu_insert(e, text, name, depth);
}

void cmd_killmenu(Engine& e) { menu_kill(e, read_number(e)); }

void cmd_deletemenu(Engine& e) { menu_delete(e); }

void cmd_menusetwindow(Engine& e) {
  int32_t v[6];
  for (int i = 0; i < 6; ++i) {
    if (i) read_comma(e);
    v[i] = read_number(e);
  }
  // The selection loop's menu mode draws the right-click menu with these.
  MenuWindowLayout& look = e.text.select.menu_window;
  look.glyph_w = v[0];
  look.glyph_h = v[1];
  look.pitch_x = v[0] + v[2];
  look.pitch_y = v[1] + v[3];
  look.bold = v[4] != 0;
  look.shadow = v[5] != 0;
  // The colour is optional and written in place: `,#rrggbb` (or `#rrggbb` straight after).
  ScriptState& s = e.script;
  int32_t before = s.pos;
  bool comma = read_optional_comma(e);
  if (s.buffer[size_t(s.pos)] != '#') {
    if (comma) s.pos = before;
    return;
  }
  int32_t rgb = 0;
  std::string_view hex = std::string_view(s.buffer).substr(size_t(s.pos) + 1, 6);
  if (hex.size() != 6 || !parse_hex6(hex, &rgb))
    script_error(e, "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  look.colour = rgb;
  s.pos += 7;
  skip_blanks(e);
}

void cmd_menu_full(Engine& e) { run_menu_command_from_script(e, kCmdFullScreen); }
void cmd_menu_window(Engine& e) { run_menu_command_from_script(e, kCmdWindow); }
void cmd_menu_click_page(Engine& e) { run_menu_command_from_script(e, kCmdPageDisplayOn); }
void cmd_menu_click_def(Engine& e) { run_menu_command_from_script(e, kCmdPageDisplayOff); }
void cmd_menu_automode(Engine& e) { run_menu_command_from_script(e, kCmdAutoMode); }
void cmd_menu_dwavvol(Engine& e) { run_menu_command_from_script(e, kCmdVolume); }
void cmd_menu_end(Engine& e) { run_menu_command_from_script(e, kCmdExit); }
void cmd_menu_cd_on(Engine& e) { run_menu_command_from_script(e, kCmdCdOn); }
void cmd_menu_cd_off(Engine& e) { run_menu_command_from_script(e, kCmdCdOff, true); }

// ---- Message boxes --------------------------------------------------------------------------------

namespace {

// A message box with the window timer stopped while it is open.
platform::BoxAnswer script_box(Engine& e, platform::BoxButtons buttons, platform::BoxIcon icon) {
  std::string text = read_string(e);
  read_comma(e);
  std::string title = read_string(e);
  e.platform.stop_timer();
  speak(e, text);
  auto a = e.platform.message_box(script_text(e, title), script_text(e, text), buttons, icon);
  e.platform.start_timer(30);
  return a;
}

// Results of the question boxes go straight into the variable: no `intlimit` bounds.
void store_unbounded(Engine& e, int32_t var, int32_t value) { e.vars.num[size_t(var)] = value; }

void read_dialog_sizes(Engine& e, InputRequest& req) {
  if (!read_optional_comma(e)) return;
  req.has_sizes = true;
  for (int i = 0; i < 4; ++i) {
    if (i) read_comma(e);
    req.sizes[i] = read_number(e);
  }
}

}  // namespace

void cmd_mesbox(Engine& e) { script_box(e, platform::BoxButtons::Ok, platform::BoxIcon::None); }

void cmd_yesnobox(Engine& e) {
  int32_t var = read_num_target(e, "構文エラー", "yesnoboxの引数は数字変数です。");
  read_comma(e);
  auto a = script_box(e, platform::BoxButtons::YesNo, platform::BoxIcon::Question);
  store_unbounded(e, var, a == platform::BoxAnswer::Yes ? 1 : 0);
}

void cmd_okcancelbox(Engine& e) {
  int32_t var = read_num_target(e, "構文エラー", "okcancelboxの引数は数字変数です。");
  read_comma(e);
  auto a = script_box(e, platform::BoxButtons::OkCancel, platform::BoxIcon::Question);
  store_unbounded(e, var, a == platform::BoxAnswer::Ok ? 1 : 0);
}

// ---- Input dialogs --------------------------------------------------------------------------------

namespace {

// The arguments `input` and `inputstr` share after their target: prompt, the default text (`input`
// only), the length limit, the full-width flag and the optional dialog sizes.
InputRequest read_text_input_request(Engine& e, bool with_default) {
  InputRequest req;
  read_comma(e);
  req.prompt = read_string(e);
  if (with_default) {
    read_comma(e);
    req.default_text = read_string(e);
  }
  read_comma(e);
  req.max_len = read_number(e);
  read_comma(e);
  req.full_width = read_number(e) != 0;
  read_dialog_sizes(e, req);
  return req;
}

}  // namespace

void cmd_input(Engine& e) {
  int32_t var = read_str_target(e, "構文エラー", "inputの第一引数は文字変数です。");
  e.vars.str[size_t(var)] = run_input_dialog(e, read_text_input_request(e, true));
}

void cmd_inputstr(Engine& e) {
  int32_t var = read_str_target(e, "構文エラー", "inputstrの第一引数は文字変数です。");
  e.vars.str[size_t(var)] = run_input_dialog(e, read_text_input_request(e, false));
}

void cmd_inputnum(Engine& e) {
  int32_t var = read_num_target(e, "構文エラー", "inputnumの第一引数は数字変数です。");
  InputRequest req;
  req.max_len = -1;
  read_comma(e);
  req.prompt = read_string(e);
  read_dialog_sizes(e, req);
  // An answer beyond 32 bits becomes the nearest end of the range, never a wrapped value.
  store_unbounded(e, var, script_atoi(run_input_dialog(e, req)));
}

void cmd_textfield(Engine& e) {
  TextFieldRequest req;
  req.var = read_str_target(e, "エラー", "textfield命令の第一引数は文字列変数です");
  int32_t* fields[] = {&req.left, &req.top, &req.right, &req.bottom, &req.font_w, &req.font_h};
  for (int32_t* f : fields) {
    read_comma(e);
    *f = read_number(e);
  }
  read_comma(e);
  req.full_width = read_number(e) != 0;
  run_text_field(e, req);
}

}  // namespace kv
