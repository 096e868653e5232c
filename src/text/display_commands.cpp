// Commands that configure the display-text processor: clickstr, page modes, kinsoku, ruby,
// textgosub, speeds, line control and text buttons.
#include <algorithm>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/display_text.h"
#include "text/text_window.h"

namespace kv {

namespace {

// Cuts by bytes.
std::string capped(std::string s, size_t cap) {
  if (s.size() > cap) s.resize(cap);
  return s;
}

// Peeks at the rest of the line without moving the read position. Blanks, tabs and colons are
// skipped. A line end, NUL or ';' means no arguments, so the sizes become -1, which display lines
// turn into half the glyph size.
void ruby_on(Engine& e, bool when_used) {
  TextState& t = e.text;
  (when_used ? t.ruby_on_when_used : t.ruby_on) = true;
  // Without arguments on the rest of the line the sizes go back to half the text glyph.
  const std::string& buf = e.script.buffer;
  size_t p = size_t(e.script.pos);
  while (p < buf.size() && (buf[p] == ' ' || buf[p] == '\t' || buf[p] == ':')) ++p;
  if (p >= buf.size() || buf[p] == '\n' || buf[p] == '\r' || buf[p] == 0 || buf[p] == ';') {
    t.ruby_w = t.ruby_h = -1;
    t.ruby_face.clear();
    return;
  }
  t.ruby_w = read_number(e);
  read_comma(e);
  t.ruby_h = read_number(e);
  // The font face is optional; without it the page face is used for ruby.
  t.ruby_face = read_optional_comma(e) ? capped(read_string(e), kFaceNameBytes) : std::string();
}

}  // namespace

void cmd_clickstr(Engine& e) {
  e.text.clickstr = capped(read_string(e), kClickstrBytes);
  read_comma(e);
  e.text.clickstr_margin = read_number(e);
}

void cmd_linepage(Engine& e) { e.script.linepage = true; }

void cmd_linepage2(Engine& e) {
  int32_t n = read_number(e);
  e.script.linepage2 = true;
  e.script.linepage2_margin = n;
  e.text.clickstr_margin = n;
}

// "on" switches the kinsoku rules back on; any word other than on or off is a script error.
void cmd_kinsoku(Engine& e) {
  std::string w = read_token(e);
  if (w == "on") e.text.kinsoku_off = false;
  else if (w == "off") e.text.kinsoku_off = true;
  else script_error(e, "エラー", "kinsoku命令にはonかoffを指定してください。");
}

void cmd_addkinsoku(Engine& e) {
  std::string s1 = read_string(e);
  read_comma(e);
  std::string s2 = read_string(e);
  // Appends to the current lists, then caps them, whereas setkinsoku replaces them.
  e.text.kinsoku_start = capped(e.text.kinsoku_start + s1, kKinsokuListBytes);
  e.text.kinsoku_end = capped(e.text.kinsoku_end + s2, kKinsokuListBytes);
}

void cmd_setkinsoku(Engine& e) {
  std::string s1 = read_string(e);
  read_comma(e);
  std::string s2 = read_string(e);
  e.text.kinsoku_start = capped(s1, kKinsokuListBytes);
  e.text.kinsoku_end = capped(s2, kKinsokuListBytes);
}

void cmd_indent(Engine& e) { e.text.cur.indent = read_number(e); }
void cmd_rubyon(Engine& e) { ruby_on(e, false); }
void cmd_rubyon2(Engine& e) { ruby_on(e, true); }
void cmd_rubyoff(Engine& e) { e.text.ruby_on = e.text.ruby_on_when_used = false; }

// While textgosub mode is on, click and page waits jump to this label instead of waiting.
void cmd_textgosub(Engine& e) {
  e.text.textgosub_label = read_label(e);
  e.script.textgosub_mode = true;
}

void cmd_pretextgosub(Engine& e) {
  e.script.text_hook_label = read_label(e);
  e.script.text_hook_active = true;
}

void cmd_zenkakko(Engine& e) {
  e.script.zenkakko = true;
  e.script.zenkakko_open = e.codepage.engine_text("\x81\x79");   // 【
  e.script.zenkakko_close = e.codepage.engine_text("\x81\x7A");  // 】
}
void cmd_textspeed(Engine& e) { e.text.win.speed = read_number(e); }

void cmd_textspeeddefault(Engine& e) {
  // The value -1 makes effective_text_speed pick the table entry for the menu's speed choice.
  e.text.win.speed = e.text.custom_speed_menu ? e.text.speed_table[0] : -1;
}

void cmd_defaultspeed(Engine& e) {
  // Reads three numbers separated by commas, for the slow, normal and fast menu choices 0 to 2.
  for (size_t k = 0; k < 3; ++k) {
    if (k) read_comma(e);
    e.text.speed_table[k] = read_number(e);
  }
}

void cmd_settextspeed(Engine& e) {
  e.text.speed_slider_min = read_number(e);
  read_comma(e);
  e.text.speed_slider_max = read_number(e);
}

void cmd_br(Engine& e) { text_line_break(e); }

void cmd_locate(Engine& e) {
  int32_t column = read_number(e);
  read_comma(e);
  int32_t line = read_number(e);
  // Clearing half and page_full makes the next character start on a whole cell without a pending
  // page turn.
  e.text.cur.column = column;
  e.text.cur.line = line;
  e.text.cur.half = false;
  e.text.cur.page_full = false;
}

void cmd_puttext(Engine& e) { display_text(e, read_string(e)); }
void cmd_textcommit(Engine& e) { lookback_commit(e); }

void cmd_linkcolor(Engine& e) {
  // Both colours are checked before either is stored, so a bad second argument leaves the link
  // colours unchanged.
  if (skip_blanks(e) != '#') script_error(e, "エラー", "linkcolor命令の第一引数はリンク部分の#カラー指定です。");
  int32_t normal = read_colour(e);
  read_comma(e);
  if (skip_blanks(e) != '#') script_error(e, "エラー", "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。");
  e.text.link_colour = normal;
  e.text.link_active_colour = read_colour(e);
}

void cmd_textbtnstart(Engine& e) { e.text.button_start = read_number(e); }
void cmd_clickskippage(Engine& e) { e.text.clickskippage = true; }
void cmd_english(Engine& e) { e.text.english = true; }

}  // namespace kv
