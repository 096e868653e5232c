// Commands of selections: select, selgosub, selnum, the custom selection (csel and its queries) and
// the selection colours and voices.
#include <algorithm>
#include <cctype>

#include "engine/engine.h"
#include "graphics/screen.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/selection.h"
#include "text/text_window.h"

namespace kv {

namespace {

struct Option {
  std::string text, label;
};

// The option list: after the first option, items are separated by commas. An option with an empty
// text is left out with its label, so a script can offer options conditionally.
std::vector<Option> read_options(Engine& e, bool with_labels) {
  std::vector<Option> out;
  do {
    Option o;
    o.text = read_string(e);
    if (with_labels) {
      read_comma(e);
      o.label = read_label(e);
    }
    if (o.text.empty()) continue;
    if (out.size() >= size_t(kMaxOptions)) script_error(e, "エラー", "選択肢が多すぎます。選択肢は50個までです。");
    out.push_back(std::move(o));
  } while (read_optional_comma(e));
  return out;
}

std::vector<std::string> texts_of(const std::vector<Option>& options) {
  std::vector<std::string> out;
  for (const Option& o : options) out.push_back(o.text);
  return out;
}

// What a finished selection leaves behind: a new page with the page committed to the lookback.
void close_page(Engine& e) {
  lookback_commit(e);
  new_page(e);
}

// Runs the selection; -1 when it was interrupted (the right-click routine, a reset or a load), in
// which case the command does nothing more: the interrupting action carries the script on.
int32_t choose(Engine& e, const std::vector<Option>& options) {
  int32_t k = run_selection(e, texts_of(options));
  if (k < 0 || size_t(k) >= options.size()) return -1;
  return k;
}

int32_t colour_arg(Engine& e, const char* message) {
  if (skip_blanks(e) != '#') script_error(e, "エラー", message);
  return read_colour(e);
}

}  // namespace

void cmd_select(Engine& e) {
  std::vector<Option> options = read_options(e, true);
  int32_t k = choose(e, options);
  if (k < 0) return;
  close_page(e);
  jump_to_label(e, options[size_t(k)].label);
}

void cmd_selgosub(Engine& e) {
  std::vector<Option> options = read_options(e, true);
  int32_t k = choose(e, options);
  if (k < 0) return;
  close_page(e);
  if (e.script.depth >= kCallStackSize) script_error(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
  push_call_frame(e, e.script.pos);
  jump_to_label(e, options[size_t(k)].label);
}

void cmd_selnum(Engine& e) {
  char c = skip_blanks(e);
  if (c != '%' && c != '?') script_error(e, "構文エラー", "selnumの第一引数は数値変数です。");
  NumVarRef v = read_num_var(e);
  read_comma(e);
  std::vector<Option> options = read_options(e, false);
  int32_t k = choose(e, options);
  if (k < 0) return;
  close_page(e);
  set_num_var(e, v, k);
}

void cmd_csel(Engine& e) {
  std::vector<Option> options = read_options(e, true);
  SelectionState& s = e.text.select;
  s.csel_texts.clear();
  s.csel_labels.clear();
  for (Option& o : options) {
    s.csel_texts.push_back(std::move(o.text));
    s.csel_labels.push_back(std::move(o.label));
  }
  e.text.window_visible = true;
  add_dirty_all(e);
  show_dirty(e);
  e.text.window_shown = true;
  jump_to_label(e, "customsel");
}

void cmd_cselgoto(Engine& e) {
  int32_t n = read_number(e);
  const SelectionState& s = e.text.select;
  if (n < 0 || size_t(n) >= s.csel_labels.size())
    script_error(e, "エラー", "cselgotoの選択肢番号が範囲外です。");
  std::string label = s.csel_labels[size_t(n)];
  close_page(e);
  jump_to_label(e, label);
}

void cmd_getcselnum(Engine& e) {
  int32_t v = read_num_target(e, "構文エラー", "getcselnumの第一引数は数字変数です。");
  store_num(e, v, int32_t(e.text.select.csel_texts.size()));
}

void cmd_getcselstr(Engine& e) {
  int32_t v = read_str_target(e, "構文エラー", "getcselstrの第一引数は文字変数です。");
  read_comma(e);
  int32_t n = read_number(e);
  const SelectionState& s = e.text.select;
  set_str_var(e, v, n >= 0 && size_t(n) < s.csel_texts.size() ? s.csel_texts[size_t(n)] : std::string());
}

void cmd_nextcsel(Engine& e) {
  int32_t v = read_num_target(e, "エラー", "nextcsel命令の第一パラメータは数字変数です。");
  const ScriptState& s = e.script;
  int32_t found = 0;
  if (s.depth > 0) {
    int32_t p = s.stack[size_t(s.depth) - 1];
    const char* buf = s.buffer.c_str();
    if (p >= 0 && p <= int32_t(s.buffer.size())) {
      // Blanks, line ends and whole comment lines are passed over.
      for (;;) {
        while (buf[p] == ' ' || buf[p] == '\t' || buf[p] == '\r' || buf[p] == '\n') ++p;
        if (buf[p] != ';') break;
        while (buf[p] != '\n' && buf[p] != 0) ++p;
      }
      std::string word;
      while (std::isalnum(uint8_t(buf[p])) || buf[p] == '_') word += char(std::tolower(uint8_t(buf[p++])));
      found = word == "csel" ? 1 : 0;
    }
  }
  store_num(e, v, found);
}

void cmd_selectcolor(Engine& e) {
  SelectionState& s = e.text.select;
  const char* message = "selectcolorのパラメータが違います。";
  int32_t over = colour_arg(e, message);
  read_comma(e);
  int32_t normal = colour_arg(e, message);
  s.over_colour = over;
  s.normal_colour = normal;
}

void cmd_menuselectcolor(Engine& e) {
  SelectionState& s = e.text.select;
  const char* message = "menuselectcolorのパラメータが違います。";
  int32_t over = colour_arg(e, message);
  read_comma(e);
  int32_t normal = colour_arg(e, message);
  read_comma(e);
  int32_t third = colour_arg(e, message);
  s.menu_over_colour = over;
  s.menu_normal_colour = normal;
  s.menu_third_colour = third;
}

void cmd_selectvoice(Engine& e) {
  SelectionState& s = e.text.select;
  s.entry_voice = read_string(e);
  read_comma(e);
  s.over_voice = read_string(e);
  read_comma(e);
  s.decide_voice = read_string(e);
}

void cmd_menuselectvoice(Engine& e) {
  SelectionState& s = e.text.select;
  for (size_t k = 0; k < s.menu_voices.size(); ++k) {
    if (k > 0) read_comma(e);
    s.menu_voices[k] = read_string(e);
  }
}

}  // namespace kv
