// The display-text processor. One call handles one prepared line: it draws each character cell,
// times it, wraps with the kinsoku rules, runs the inline controls and performs the waits.
//
// Sections: helpers; LineRun (per-line state) with positions, waits, ruby, sections and cells;
// entry points.
#include "text/display_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "app/pump.h"
#include "script/display_line.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/readers.h"
#include "text/font.h"
#include "text/glyph.h"
#include "text/text_cells.h"
#include "text/text_window.h"
#include "text/waits.h"

namespace kv {

namespace {

constexpr int32_t kLookAheadSteps = 128;
constexpr int32_t kMaxTextgosubDepth = 999;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void overflow_error(Engine& e) { script_error(e, "エラー", "文字が枠をはみ出してしまいました。"); }

enum class Flow { Continue, Stop };


struct LineRun {
  Engine& e;
  TextState& t;
  std::string_view line;
  size_t i = 0;

  int32_t x = 0, y = 0;
  bool ruby_line = false;
  int32_t ruby_w = 0, ruby_h = 0;
  int ruby_state = 0;  // 0 none, 1 base, 2 ruby text, 3 finished
  size_t ruby_text_start = 0;
  int32_t base_x = 0, base_y = 0, ruby_extra = 0, base_width = 0, base_bytes = 0;
  bool instant = false, hurry = false, page_started = false, no_clickstr = false, drawn = false;
  bool in_button = false;
  Rgb colour;
  // Single-byte characters take half a cell; `half` is set while the cursor stands in the middle of
  // a cell, and `word_start` while the next byte drawn begins a word. `single_byte`: a line (or a
  // segment) begun by a backquote, where only unambiguous forms are inline controls.
  bool single_byte = false, word_start = true;
  bool& half;
  bool wrapped = false;      // the line was wrapped and nothing has been drawn on it yet
  bool after_narrow = false;  // the last character drawn was a single-byte one

  LineRun(Engine& en, std::string_view l, bool single)
      : e(en), t(en.text), line(l), single_byte(single), half(en.text.cur.half) {}

  bool vertical() const { return t.cur.orientation == 1; }
  uint8_t at(size_t k) const { return k < line.size() ? uint8_t(line[k]) : 0; }

  // ---- positions -------------------------------------------------------------------------------
  void compute_position() {
    const TextWindow& w = t.win;
    if (!vertical()) {
      x = w.origin_x + w.pitch_x * t.cur.column;
      y = w.origin_y + w.pitch_y * t.cur.line;
      if (ruby_line) y += w.pitch_y - w.glyph_h;
      if (t.ruby_on_when_used) y += ruby_h;
      if (half) x += w.pitch_x / 2;
    } else {
      x = w.origin_x + (w.columns - t.cur.line - 1) * w.pitch_x;
      if (ruby_line) x += w.glyph_w - w.pitch_x;
      y = w.origin_y + w.pitch_y * t.cur.column;
      if (half) y += w.pitch_y / 2;
    }
  }

  int32_t lines_per_page() const { return vertical() ? t.win.columns : t.win.lines; }

  // A wait inside the line was interrupted (the right-click routine, a reset, a load): the rest of
  // the line is abandoned.
  bool abandoned = false;

  // Single-byte (translated) text that fills the page waits for a click and goes on on a new page;
  // double-byte text that overflows stays an error.
  void overflow_page() {
    t.cur.page_full = false;
    if (run_wait(WaitKind::Page) == Flow::Stop) {
      abandoned = true;
      return;
    }
    lookback_commit(e);
    new_page(e);
    compute_position();
    page_started = true;
  }

  // Before a character is drawn: a page that single-byte text filled is turned first.
  void room_for_text() {
    if (!t.cur.page_full) return;
    overflow_page();
    compute_position();
  }

  // Automatic wrap: next line with the indent, without a new-line mark in the lookback. `narrow`:
  // single-byte text wraps, which turns a full page instead of overflowing it.
  void wrap(bool narrow = false) {
    after_narrow = false;
    ++t.cur.line;
    t.cur.column = 0;
    half = false;
    word_start = true;
    wrapped = true;
    if (t.cur.line >= lines_per_page()) {
      if (!narrow) overflow_error(e);
      overflow_page();
      if (abandoned) return;
    }
    t.cur.column += t.cur.indent;
    if (t.cur.indent > 0) {
      lookback_newline(e);
      const std::string blank = e.codepage.engine_text("\x81\x40");  // the full-width blank
      for (int32_t k = 0; k < t.cur.indent; ++k) lookback_append(e, blank);
    }
    compute_position();
  }

  // ---- waits -----------------------------------------------------------------------------------
  Flow enter_textgosub(WaitKind kind) {
    ScriptState& s = e.script;
    t.textgosub_wait = kind;
    char next = s.buffer[size_t(s.pos)];
    t.textgosub_at_line_end = next == '\n' || next == '\r' || next == 0;
    if (s.depth >= kMaxTextgosubDepth) script_error(e, "スタックエラー", "textgosub処理のせいでスタックが溢れました。");
    push_call_frame(e, s.pos);
    jump_to_label(e, t.textgosub_label);
    s.save_point_request = false;
    return Flow::Stop;
  }

  Flow run_wait(WaitKind kind) {
    paced = 0;
    const WaitCursor& c = t.cursors[kind == WaitKind::Page ? 1 : 0];
    int32_t cx = c.relative ? x + c.x : c.x, cy = c.relative ? y + c.y : c.y;
    if (click_wait(e, kind, cx, cy)) {
      // The right-click routine's `return` processes the wait again.
      if (e.script.rclick_gosub)
        e.script.rclick_interrupted =
            kind == WaitKind::Page ? ScriptState::InterruptedWait::Page : ScriptState::InterruptedWait::Click;
      return Flow::Stop;
    }
    return Flow::Continue;
  }

  Flow click_wait_here() {
    if (t.skip_to_page_end) return Flow::Continue;
    if (instant) present_window_rect(e);
    if (e.app.menu.page_display || t.text_mode == 0) return Flow::Continue;
    hurry = false;
    if (e.script.textgosub_mode) return enter_textgosub(WaitKind::Click);
    return run_wait(WaitKind::Click);
  }

  Flow page_wait_here() {
    t.cur.orientation = t.cur.requested_orientation;
    t.skip_to_page_end = false;
    if (t.text_mode == 0) return Flow::Continue;
    if (instant) present_window_rect(e);
    hurry = false;
    if (e.script.textgosub_mode) return enter_textgosub(WaitKind::Page);
    if (run_wait(WaitKind::Page) == Flow::Stop) return Flow::Stop;
    lookback_commit(e);
    new_page(e);
    half = false;
    word_start = true;
    compute_position();
    page_started = true;
    return Flow::Continue;
  }

  // ---- ruby ------------------------------------------------------------------------------------
  void ruby_open() {
    lookback_append(e, "(");
    size_t slash = line.find('/', i + 1);
    size_t close = slash == std::string_view::npos ? std::string_view::npos : line.find(')', slash + 1);
    size_t base_end = slash == std::string_view::npos ? line.size() : slash;
    // Widths in half cells (bytes in the double-byte code pages).
    base_bytes = int32_t(e.codepage.width(line.substr(i + 1, base_end - (i + 1))));
    int32_t v = base_bytes / 2;
    int32_t u = close == std::string_view::npos ? 0 : int32_t(e.codepage.width(line.substr(slash + 1, close - slash - 1))) / 2;
    const TextWindow& w = t.win;
    ruby_extra = 0;
    if (!vertical()) {
      int32_t U = u * ruby_w;
      int32_t line_end = w.origin_x + w.pitch_x * w.columns;
      if (v * w.pitch_x < U) {
        if (x + w.pitch_x + U >= line_end) wrap();
        ruby_extra = U - v * w.glyph_w;
      } else if (x + w.pitch_x * (v + 1) >= line_end) {
        wrap();
      }
      base_x = x;
      base_y = y;
      x += ruby_extra / 2;
    } else {
      int32_t U = u * ruby_h;
      if (v * w.glyph_h < U) ruby_extra = U - v * w.glyph_h;
      base_x = x;
      base_y = y;
      y += ruby_extra / 2;
    }
    ruby_state = 1;
  }

  void ruby_text_begin() {
    lookback_append(e, "/");
    base_width = ruby_extra + base_bytes * t.win.pitch_x / 2;
    ruby_state = 2;
    ruby_text_start = i + 1;
  }

  void ruby_close() {
    lookback_append(e, ")");
    t.cur.column += t.win.pitch_x > 0 ? ruby_extra / t.win.pitch_x : 0;
    (vertical() ? y : x) += ruby_extra / 2;
    draw_ruby(line.substr(ruby_text_start, i - ruby_text_start));
    ruby_state = 3;
  }

  void draw_ruby(std::string_view text) {
    if (text.empty() || ruby_w <= 0 || ruby_h <= 0) return;
    int32_t bytes = int32_t(e.codepage.width(text));
    int32_t slot = 0, offset = 0, rx = base_x, ry = base_y;
    if (!vertical()) {
      // Ruby characters never overlap: the slot is at least one ruby glyph wide.
      slot = std::max(2 * base_width / (bytes + 1), ruby_w);
      offset = slot > ruby_w ? (slot - ruby_w) / 2 : 0;
      ry = base_y - ruby_h;
    } else {
      slot = std::max(bytes / 2 > 0 ? base_width / (bytes / 2) / 2 : ruby_h, ruby_h);
      offset = (slot - ruby_h) / 2;
      rx = base_x + t.win.glyph_w;
    }
    GlyphRequest req;
    req.face = t.ruby_face.empty() ? std::string_view(t.page_face) : std::string_view(t.ruby_face);
    req.w = ruby_w;
    req.h = ruby_h;
    req.bold = true;
    req.vertical = vertical();
    int32_t k = 0;
    for (size_t p = 0; p < text.size(); ++k) {
      const TextChar ch = text_char_at(e.codepage, text, p);
      p += ch.length;
      ch.into(req);
      const uint8_t* cov = fonts(e).coverage(req);
      int32_t gx = vertical() ? rx : rx + offset + k * slot;
      int32_t gy = vertical() ? ry + offset + k * slot : ry;
      blend_ruby_glyph(t, e.graphics.display, cov, ruby_w, ruby_h, gx, gy, colour, t.win.shadow);
    }
    int32_t len = offset + k * slot + 1;
    if (!vertical()) present_area(e, rx, ry, len + 1, ruby_h);
    else present_area(e, rx, ry, ruby_w + 1, len);
  }

  // ---- inline controls -------------------------------------------------------------------------
  // Digits at `i` (or `%n`, a numeric variable left in place by the line preparation).
  int32_t read_inline_number() {
    if (at(i) == '%') {
      ++i;
      int32_t n = 0;
      while (is_digit(char(at(i)))) n = n * 10 + (at(i++) - '0');
      return n >= 0 && n < kVarCount ? e.vars.num[size_t(n)] : 0;
    }
    int64_t v = 0;
    while (is_digit(char(at(i)))) {
      v = std::min<int64_t>(v * 10 + (at(i++) - '0'), INT32_MAX);
    }
    return int32_t(v);
  }

  void bang() {
    ++i;
    char c = char(at(i));
    if (c == 'w' || c == 'd') {
      ++i;
      timed_wait(e, read_inline_number(), c == 'd');
      paced = 0;
    } else if (c == 's') {
      ++i;
      if (at(i) == 'd') {
        ++i;
        t.win.speed = t.custom_speed_menu ? t.speed_table[0] : -1;
      } else {
        t.win.speed = read_inline_number();
      }
      instant = effective_text_speed(e) == 0;
    }
  }

  [[noreturn]] void section_error() { script_error(e, "エラー", "表示文中の{}の指定が間違っています。"); }

  int32_t section_var_number() {
    if (!is_digit(char(at(i)))) section_error();
    int32_t n = 0;
    while (is_digit(char(at(i))) && n < kVarCount) n = n * 10 + (at(i++) - '0');
    if (n >= kVarCount) section_error();
    if (at(i) != ',') section_error();
    ++i;
    return n;
  }

  void section() {
    ++i;
    while (i < line.size()) {
      char c = char(at(i));
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
        ++i;
        continue;
      }
      if (c == '}') {
        ++i;
        return;
      }
      if (c == '$') {
        ++i;
        int32_t n = section_var_number();
        std::string v;
        while (i < line.size() && at(i) != ',' && at(i) != '}') {
          const size_t n = e.codepage.char_length(line, i);
          v.append(line.substr(i, n));
          i += n;
        }
        set_str_var(e, n, v);
      } else if (c == '%') {
        ++i;
        int32_t n = section_var_number();
        bool neg = at(i) == '-';
        if (neg) ++i;
        int64_t v = 0;
        while (is_digit(char(at(i)))) v = std::min<int64_t>(v * 10 + (at(i++) - '0'), INT32_MAX);
        set_num_var(e, {&e.vars.num[size_t(n)], n}, int32_t(neg ? -v : v));
      } else {
        section_error();
      }
    }
  }

  void button_open() {
    ++i;
    int32_t number = t.next_button;
    if (is_digit(char(at(i)))) number = read_inline_number();
    t.next_button = number + 1;
    TextButton b;
    b.number = number;
    b.left = x;
    b.top = y;
    size_t end = line.find('>', i);
    b.text = std::string(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
    if (b.text.size() > 255) b.text.resize(255);
    t.buttons.push_back(b);
    in_button = true;
    colour = rgb_of(t.link_colour);
  }

  void button_close() {
    ++i;
    in_button = false;
    TextButton& b = t.buttons.back();
    b.right = x - 1;
    // Closing right at the start of a line: the button ends at the end of the line before.
    if (b.right < t.win.origin_x) b.right = t.win.origin_x + t.win.pitch_x * t.win.columns - 1;
    b.ex_string.clear();
    // A page keeps at most 100 text buttons; later ones are drawn but cannot be clicked.
    if (t.buttons.size() > size_t(kMaxTextButtons)) t.buttons.pop_back();
    colour = text_colour();
  }

  Rgb text_colour() const { return {uint8_t(t.win.text_r), uint8_t(t.win.text_g), uint8_t(t.win.text_b)}; }

  // ---- character cells -------------------------------------------------------------------------
  // The characters ahead that take whole cells (the ones the kinsoku lists hold), as their bytes.
  struct Ahead {
    std::vector<std::string_view> chars;
    bool wait_follows = false;
  };

  Ahead look_ahead(size_t from) const {
    Ahead a;
    bool base = false, ruby_text = false;
    size_t j = from;
    for (int32_t steps = 0; j < line.size() && steps < kLookAheadSteps; ++steps) {
      uint8_t c = at(j);
      if (ruby_line && c == '(') {
        base = true;
      } else if (ruby_line && c == ')') {
        base = ruby_text = false;
      } else if (ruby_line && c == '/' && base) {
        ruby_text = true;
      } else if ((c == '@' || c == '\\') && a.chars.empty()) {
        a.wait_follows = true;
      } else if (e.codepage.is_wide(line, j)) {
        const size_t n = e.codepage.char_length(line, j);
        if (!ruby_text) {
          // A ruby base counts as characters that must not end a line, so it is never split.
          const size_t first = e.codepage.char_length(t.kinsoku_end, 0);
          if (base && first >= 2) a.chars.push_back(std::string_view(t.kinsoku_end).substr(0, first));
          else a.chars.push_back(line.substr(j, n));
        }
        j += n;
        continue;
      }
      ++j;
    }
    return a;
  }

  // Characters are paced from the time their run began (the line's start, or the end of the last
  // wait): the k-th is due k delays after it, so a character drawn late is followed at once by the
  // ones already due, and the run lasts its time however long drawing took.
  uint32_t pace_base = 0;
  int32_t paced = 0, pace_delay = -1;

  void character_timing(uint32_t start) {
    if (instant || t.skip_to_page_end) return;
    int32_t delay = effective_text_speed(e);
    if (paced == 0 || delay != pace_delay) {
      pace_base = start;
      paced = 0;
      pace_delay = delay;
    }
    const int64_t due = int64_t(++paced) * delay;
    InputState& in = e.app.input;
    while (int64_t(e.platform.now_ms() - pace_base) < due && !hurry && !in.skip_mode) {
      bool handled = pump_or_idle(e);
      if (handled && (in.left_click || skip_key(e) ||
                      (in.last_msg_id == int32_t(platform::MsgId::Char) && in.last_param == '\r'))) {
        hurry = true;
        if (t.clickskippage) t.skip_to_page_end = true;
        break;
      }
      animation_tick(e);
    }
  }

  // Draws the cell that starts at `cell_at`; `i` already points behind it.
  Flow draw_cell(const TextChar& c, size_t cell_at) {
    if (t.text_mode == 0) script_error(e, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
    const TextWindow& w = t.win;
    if (x < 0 || y < 0 || x + w.glyph_w >= e.app.screen_w || y + w.glyph_h >= e.app.screen_h || x < w.left ||
        y < w.top || x + w.glyph_w >= w.right || y + w.glyph_h >= w.bottom)
      script_error(e, "エラー！", "文字がウィンドウからはみ出ました");
    lookback_append(e, line.substr(cell_at, c.length));
    wrapped = after_narrow = false;
    word_start = true;
    uint32_t start = e.platform.now_ms();
    GlyphRequest req{t.page_face, 0, 0, w.glyph_w, w.glyph_h, w.bold, vertical()};
    c.into(req);
    if (w.glyph_w > 0 && w.glyph_h > 0)
      blend_glyph(t, e.graphics.display, fonts(e).coverage(req), w.glyph_w, w.glyph_h, x, y, colour, w.shadow);
    drawn = true;
    if (!instant) {
      int32_t extra_w = t.shadow_offset ? std::abs(t.shadow_dx) : 1, extra_h = t.shadow_offset ? std::abs(t.shadow_dy) : 0;
      present_area(e, x, y, w.glyph_w + extra_w, w.glyph_h + extra_h);
    }
    character_timing(start);

    // Look ahead, advance and wrap.
    size_t after = cell_at + c.length;
    Ahead a = look_ahead(after);
    if (vertical()) y += w.pitch_y;
    else x += w.pitch_x;
    ++t.cur.column;
    size_t m = 0;
    if (!t.kinsoku_off) {
      while (a.chars.size() >= m + 2) {
        if (char_in_list(t.kinsoku_end, a.chars[m], e.codepage) || char_in_list(t.kinsoku_start, a.chars[m + 1], e.codepage)) ++m;
        else break;
      }
    }
    bool wraps = vertical() ? w.origin_y + w.pitch_y * (w.lines - 1) < y + int32_t(m) * w.pitch_y
                            : w.origin_x + w.pitch_x * (w.columns - 1) < x + int32_t(m) * w.pitch_x;
    if (wraps) wrap(single_byte);
    if (abandoned) return Flow::Stop;
    return clickstr_check(cell_at, a, after);
  }

  Flow clickstr_check(size_t cell_at, const Ahead& a, size_t after) {
    const CodePage& cp = e.codepage;
    if (cp.is_wide(line, after) && char_in_list(t.clickstr, cp.char_at(line, after), cp))
      return Flow::Continue;
    bool insert = !a.wait_follows && !no_clickstr &&
                  char_in_list(t.clickstr, cp.char_at(line, cell_at), cp);
    no_clickstr = false;
    page_started = false;
    if (!insert) return Flow::Continue;
    if (e.script.textgosub_mode) {
      // The rest of the line is read again from the script when the routine returns.
      e.script.pos = display_line_resume(e, line, after);
    }
    return t.cur.line < t.win.lines - t.clickstr_margin ? click_wait_here() : page_wait_here();
  }

  // ---- single-byte text ------------------------------------------------------------------------
  int32_t cells_per_line() const { return vertical() ? t.win.lines : t.win.columns; }
  // Half cells used on the current line, and half cells a line holds.
  int32_t half_pos() const { return 2 * t.cur.column + (half ? 1 : 0); }
  int32_t half_capacity() const { return 2 * cells_per_line(); }

  // Bytes of the inline control at `k` that takes no room in a single-byte line, or 0 when the byte
  // there is shown. Only unambiguous forms are controls, so that English punctuation stays text.
  size_t control_length(size_t k) const {
    uint8_t c = at(k);
    int32_t v = 0;
    switch (c) {
      case '@': case '\\': case '{': case '<': case '`': return 1;
      case '>': return in_button ? 1 : 0;
      case '/': return k + 1 == line.size() ? 1 : 0;
      case '#': return parse_hex6(line.substr(k + 1), &v) ? 7 : 0;
      case '_': return at(k + 1) == '@' || at(k + 1) == '\\' ? 1 : 0;
      case '&': return is_digit(char(at(k + 1))) || at(k + 1) == '%' ? 1 : 0;
      case '!': {
        uint8_t n = at(k + 1), d = at(k + 2);
        bool arg = is_digit(char(d)) || d == '%';
        if (((n == 'w' || n == 'd') && arg) || (n == 's' && (arg || d == 'd'))) return 1;
        return 0;
      }
      default: return 0;
    }
  }

  // Half cells of the word at `k`: up to a blank, a wait or the line's end; controls take none.
  int32_t word_width(size_t k) const {
    int32_t w = 0;
    while (k < line.size()) {
      uint8_t c = at(k);
      if (c == ' ' || c == '\t' || c == '@' || c == '\\' || c == 0) break;
      if (size_t n = control_length(k)) {
        k += n;
        if (c == '!' || c == '&') {  // the control's letters and number as well
          if (c == '!') ++k;
          if (at(k) == 'd') ++k;
          if (at(k) == '%') ++k;
          while (is_digit(char(at(k)))) ++k;
        }
        continue;
      }
      if (!single_byte && c >= 0x80) break;  // Japanese text is not parted into words
      if (e.codepage.is_wide(line, k)) {
        w += 2;
        k += e.codepage.char_length(line, k);
      } else {
        ++w;
        ++k;
      }
    }
    return w;
  }

  // Moves the cursor on by half a cell; a full line wraps at once, as a line of whole cells does.
  void advance_half() {
    if (half) {
      half = false;
      ++t.cur.column;
    } else {
      half = true;
    }
    if (half_pos() >= half_capacity()) wrap(true);
    else compute_position();
  }

  // A blank of a single-byte line: half a cell, not at the start of a wrapped line.
  void half_blank() {
    ++i;
    word_start = true;
    if (wrapped && half_pos() == 2 * t.cur.indent) return;
    if (half_pos() + 1 > half_capacity()) return;  // the next word wraps anyway
    lookback_append(e, " ");
    advance_half();
  }

  // Draws the single byte at `i` in half a cell, wrapping first where the word would not fit.
  Flow draw_half() {
    if (t.text_mode == 0) script_error(e, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
    room_for_text();
    if (word_start) {
      word_start = false;
      int32_t need = word_width(i), room = half_capacity() - half_pos();
      // A word longer than a whole line is broken where the line ends instead.
      if (need > room && half_pos() > 2 * t.cur.indent && need <= half_capacity() - 2 * t.cur.indent) wrap(true);
    }
    if (half_pos() + 1 > half_capacity()) wrap(true);
    if (abandoned) return Flow::Stop;
    const TextWindow& w = t.win;
    const int32_t hw = vertical() ? w.glyph_w : w.glyph_w / 2, hh = vertical() ? w.glyph_h / 2 : w.glyph_h;
    if (x < 0 || y < 0 || x + hw >= e.app.screen_w || y + hh >= e.app.screen_h || x < w.left || y < w.top ||
        x + hw >= w.right || y + hh >= w.bottom)
      script_error(e, "エラー！", "文字がウィンドウからはみ出ました");
    const uint8_t c = at(i);
    wrapped = false;
    after_narrow = true;
    lookback_append(e, line.substr(i, 1));
    ++i;
    uint32_t start = e.platform.now_ms();
    // A cell with one single byte draws it in its first half; the second half stays empty.
    GlyphRequest req{t.page_face, c, 0, w.glyph_w, w.glyph_h, w.bold, vertical()};
    if (w.glyph_w > 0 && w.glyph_h > 0)
      blend_glyph(t, e.graphics.display, fonts(e).coverage(req), w.glyph_w, w.glyph_h, x, y, colour, w.shadow);
    drawn = true;
    if (!instant) present_area(e, x, y, hw + 1, hh);
    character_timing(start);
    advance_half();
    page_started = false;
    // Half-width katakana are not parted by blanks: each may begin a new line.
    if (c >= 0x80) word_start = true;
    return Flow::Continue;
  }

  // One step of a single-byte line; false when the byte at `i` is not one this handles.
  bool single_byte_step(uint8_t c) {
    if (c == ' ' || c == '\t') {
      half_blank();
      return true;
    }
    if (e.codepage.is_wide(line, i)) {
      // A double-byte character takes a whole cell, as in other lines; it wraps first where only
      // half a cell is left.
      word_start = wrapped = false;
      room_for_text();
      if (half_pos() + 2 > half_capacity()) wrap(true);
      wrapped = false;
      return false;
    }
    if (control_length(i) > 0) return false;
    draw_half();
    return true;
  }

  // ---- the line --------------------------------------------------------------------------------
  void run() { run_line(); }

  void run_line() {
    ruby_line = t.ruby_on || (t.ruby_on_when_used && line.find('(') != std::string_view::npos);
    ruby_w = t.ruby_w == -1 ? t.win.glyph_w / 2 : t.ruby_w;
    ruby_h = t.ruby_h == -1 ? t.win.glyph_h / 2 : t.ruby_h;
    if (t.cur.column == 0 && t.cur.line == 0) t.cur.orientation = t.cur.requested_orientation;
    if (e.app.debug_mode) {
      ScriptLocation loc = locate(e, e.script.pos);
      e.platform.set_caption(e.app.input.skip_mode || skip_key(e)
                                 ? std::string("---")
                                 : "(DebugMode) " + std::to_string(loc.file) + e.script.script_ext + " line:" + std::to_string(loc.line));
    }
    compute_position();
    if (window_rect(e).empty()) return;
    ensure_window_shown(e);
    colour = text_colour();
    instant = effective_text_speed(e) == 0;
    t.last_line_chars = int32_t(e.codepage.width(line) / 2);

    while (i < line.size() && !abandoned) {
      uint8_t c = at(i);
      if (c == 0) break;
      if (ruby_state == 2 && c != ')') {
        // The ruby text goes to the lookback here and is drawn at the closing bracket.
        size_t len = e.codepage.char_length(line, i);
        lookback_append(e, line.substr(i, len));
        i += len;
        continue;
      }
      if (c == '`') {
        // A backquote opens or closes a single-byte segment; it is not shown.
        single_byte = !single_byte;
        ++i;
        continue;
      }
      if (single_byte && single_byte_step(c)) continue;
      switch (c) {
        case ' ': case '\t':
          // Blanks between display text's characters are layout only, except inside half-width
          // text, where they part words.
          if (after_narrow) half_blank();
          else ++i;
          continue;
        case '!': bang(); continue;
        case '#': {
          int32_t v = 0;
          if (parse_hex6(line.substr(i + 1), &v)) {
            t.win.text_r = v >> 16 & 0xFF;
            t.win.text_g = v >> 8 & 0xFF;
            t.win.text_b = v & 0xFF;
            if (!in_button) colour = text_colour();
            i += 7;
            continue;
          }
          break;
        }
        case '&': {
          ++i;
          int32_t n = read_inline_number();
          if (n >= 0 && n < 256) {
            int32_t v = t.palette[size_t(n)];
            t.win.text_r = v >> 16 & 0xFF;
            t.win.text_g = v >> 8 & 0xFF;
            t.win.text_b = v & 0xFF;
            if (!in_button) colour = text_colour();
          }
          continue;
        }
        case '(':
          if (ruby_line && ruby_state != 1) {
            ruby_open();
            ++i;
            continue;
          }
          break;
        case ')':
          if (ruby_state == 2) {
            ruby_close();
            ++i;
            continue;
          }
          break;
        case '/':
          if (ruby_state == 1) {
            ruby_text_begin();
            ++i;
            continue;
          }
          if (i + 1 == line.size()) {
            // Continues on the same text line; what was drawn instantly is shown now all the same.
            if (instant && drawn) present_window_rect(e);
            return;
          }
          script_error(e, "エラー", "表示文中の、/の次は改行文字でなければなりません。");
        case '<': button_open(); continue;
        case '>':
          if (in_button) {
            button_close();
            continue;
          }
          break;
        case '@':
          ++i;
          if (click_wait_here() == Flow::Stop) return;
          continue;
        case '\\':
          ++i;
          if (page_wait_here() == Flow::Stop) return;
          continue;
        case '_':
          ++i;
          no_clickstr = true;
          if (at(i) == '@' || at(i) == '\\') ++i;
          continue;
        case '{': section(); continue;
        default: break;
      }
      const TextChar ch = text_char_at(e.codepage, line, i);
      if (!ch.wide) {
        if (draw_half() == Flow::Stop) return;
        continue;
      }
      // A whole-cell character wraps first where only half a cell is left.
      room_for_text();
      if (half && half_pos() + 2 > half_capacity()) wrap(single_byte);
      if (abandoned) return;
      size_t cell_at = i;
      i += ch.length;
      if (draw_cell(ch, cell_at) == Flow::Stop) return;
    }
    if (!page_started && (t.cur.column != 0 || half)) {
      if ((after_narrow || single_byte) && t.cur.line + 1 >= lines_per_page()) {
        // Single-byte text on the last line: the page is turned when more text comes.
        lookback_newline(e);
        t.cur.column = 0;
        half = false;
        t.cur.page_full = true;
      } else {
        text_line_break(e);
      }
    }
    if (instant && drawn) present_window_rect(e);
  }
};

}  // namespace

bool char_in_list(std::string_view list, std::string_view ch, const CodePage& cp) {
  if (ch.empty()) return false;
  for (size_t k = 0; k < list.size();) {
    const size_t n = cp.char_length(list, k);
    if (list.substr(k, n) == ch) return true;
    k += n;
  }
  return false;
}


int32_t effective_text_speed(const Engine& e) {
  const TextState& t = e.text;
  if (t.win.speed != -1) return t.win.speed;
  int32_t k = std::clamp(e.app.menu.text_speed_choice, 0, 2);
  return t.speed_table[size_t(k)];
}

void text_line_break(Engine& e) {
  TextState& t = e.text;
  lookback_newline(e);
  ++t.cur.line;
  t.cur.column = 0;
  t.cur.half = false;
  if (t.cur.line >= (t.cur.orientation == 1 ? t.win.columns : t.win.lines)) overflow_error(e);
}

char linepage2_mark(Engine& e) {
  return e.text.cur.line < e.text.win.lines - e.script.linepage2_margin ? '@' : '\\';
}

void display_text(Engine& e, std::string_view line, bool single_byte) {
  LineRun run(e, line, single_byte);
  run.run();
}

void text_exec(Engine& e) {
  TextState& t = e.text;
  if (t.textgosub_wait == WaitKind::Page) {
    t.cur.orientation = t.cur.requested_orientation;
    lookback_commit(e);
    new_page(e);
  } else if (t.textgosub_wait == WaitKind::Click && t.textgosub_at_line_end && (t.cur.column > 0 || t.cur.half)) {
    text_line_break(e);
  }
}

}  // namespace kv
