// The button table, the button image and the extended-button action strings.
#include "text/buttons.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/surface_ops.h"
#include "script/error_report.h"
#include "sound/sound.h"
#include "text/selection.h"

namespace kv {

namespace {

// Image names longer than this many bytes are cut to it before loading.
constexpr size_t kMaxImageName = 255;
// A number may have at most this many digits; 18 decimal digits always fit in the int64_t
// accumulator before clamping.
constexpr int kMaxDigits = 18;

// Reader of one action string; items are letters with decimal numbers, blanks ignored.
class ActionReader {
 public:
  ActionReader(Engine& e, std::string_view s) : e_(e), s_(s) {}

  // Reads items until the string ends, so a string of blanks does nothing. Each item is one
  // letter, compared without case, so "C3" and "c3" both hide sprite 3. Any other letter is a
  // script error.
  void run() {
    for (;;) {
      skip();
      if (p_ >= s_.size()) return;
      char c = char(s_[p_++] | 0x20);
      switch (c) {
        case 'c': hide(); break;
        case 'p': show(); break;
        case 'm': move(); break;
        case 's': sound(); break;
        default: bad();
      }
    }
  }

 private:
  [[noreturn]] void bad() {
    script_error(e_, "エラー", "拡張ボタン指定が間違っています：" + std::string(s_));
  }
  void skip() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  }
  bool at(char c) {
    skip();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  // Reading a 19th digit is a script error. A shorter number above INT32_MAX is clamped, so
  // "99999999999" gives 2147483647. Having no digit at all is an error.
  int32_t number() {
    skip();
    size_t start = p_;
    int64_t v = 0;
    while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') {
      if (p_ - start >= size_t(kMaxDigits))
        script_error(e_, "構文エラー", "数字が長すぎます。:" + std::string(s_));
      v = v * 10 + (s_[p_++] - '0');
    }
    if (p_ == start) bad();
    return int32_t(std::min<int64_t>(v, INT32_MAX));
  }

  Sprite* loaded(int32_t n) {
    Sprite& sp = sprite_at(e_, n);
    return sp.defined() ? &sp : nullptr;
  }

  // "c3-5" hides sprites 3, 4 and 5, and "c3" hides only sprite 3. A range whose end is below its
  // start does nothing. Only defined sprites that were visible are hidden and have their areas
  // marked for redraw.
  void hide() {
    int32_t from = number(), to = from;
    if (at('-')) to = number();
    for (int32_t n = from; n <= to; ++n) {
      Sprite* sp = loaded(n);
      if (sp && sp->visible) {
        sp->visible = 0;
        add_sprite_area(e_, n);
      }
    }
  }

  // "p4,2" shows sprite 4 at cell 2. With no cell given, cell 0 is used. The cell is clamped to
  // the sprite's cells, so 7 on a 3-cell sprite gives cell 2, and a sprite with no cells gets 0.
  void show() {
    int32_t n = number(), cell = 0;
    if (at(',')) cell = number();
    if (Sprite* sp = loaded(n)) {
      sp->surface.current_cell = std::clamp(cell, 0, std::max(sp->surface.cell_count - 1, 0));
      sp->visible = 1;
      add_sprite_area(e_, n);
    }
  }

  // In "m2,10,20", both commas are required. The old area is marked before the move and the new
  // one after it, so both places get redrawn. The position is stored even when the sprite is
  // undefined, but only a defined sprite is made visible.
  void move() {
    int32_t n = number();
    if (!at(',')) bad();
    int32_t x = number();
    if (!at(',')) bad();
    int32_t y = number();
    Sprite& sp = sprite_at(e_, n);
    if (sp.defined() && sp.visible) add_sprite_area(e_, n);
    sp.x = x;
    sp.y = y;
    if (sp.defined()) {
      sp.visible = 1;
      add_sprite_area(e_, n);
    }
  }

  // In "s1,(name)", the file name is everything up to the next ')', blanks included. Reading then
  // continues after that bracket.
  void sound() {
    int32_t channel = number();
    if (!at(',') || !at('(')) bad();
    size_t close = s_.find(')', p_);
    if (close == std::string_view::npos) bad();
    std::string file(s_.substr(p_, close - p_));
    p_ = close + 1;
    sound_play_wave(e_, channel, file);
  }

  Engine& e_;
  std::string_view s_;
  size_t p_ = 0;
};

}  // namespace

// Empties the table but leaves the button image and its name untouched. It also switches off the
// enter and function-key input reports.
void reset_button_settings(Engine& e) {
  ButtonState& b = e.text.btn;
  b.text_buttons_on = true;
  b.over_min = b.over_max = -1;
  b.down_clicks = false;
  b.esc_cursor = false;
  b.esc_x = b.esc_y = 0;
  b.transparent_hits = false;
  b.space_is_click = false;
  b.keys = ButtonKeys{};
  b.timeout = -1;
  b.timeout_waits_voice = false;
  b.area = 0;
  b.table.clear();
  b.default_action.clear();
  b.mask = -1;
  input_set_getenter(e.app.input, false);
  input_set_getfunction(e.app.input, false);
}

// The old image is dropped first, so an empty name leaves no image loaded.
void set_button_image(Engine& e, std::string_view spec) {
  ButtonState& b = e.text.btn;
  b.image.reset();
  b.image_name = std::string(spec.substr(0, std::min(spec.size(), kMaxImageName)));
  if (!b.image_name.empty()) load_image(e, b.image, b.image_name);
}

// The table holds at most kMaxButtons entries; adding the next one is a script error.
void add_button(Engine& e, const ButtonEntry& entry) {
  ButtonState& b = e.text.btn;
  if (b.table.size() >= size_t(kMaxButtons))
    script_error(e, "エラー", "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？");
  b.table.push_back(entry);
}

// The width is one cell of the sprite, so an empty surface gives width 0 and right = left - 1.
// Right and bottom are inclusive: left 100 and width 50 give right 149. The sprite is encoded in
// src_y as button_kind expects: sprite 3 becomes -4, or -1003 when extended.
ButtonEntry sprite_button(Engine& e, int32_t sprite, int32_t number, bool extended) {
  const Sprite& sp = sprite_at(e, sprite);
  ButtonEntry b;
  b.number = number;
  b.left = sp.x;
  b.top = sp.y;
  b.width = sp.surface.empty() ? 0 : sp.surface.cell_width();
  b.height = sp.surface.height;
  b.right = b.left + b.width - 1;
  b.bottom = b.top + b.height - 1;
  b.src_x = 0;
  b.src_y = extended ? -1000 - sprite : -1 - sprite;
  return b;
}

void run_button_string(Engine& e, std::string_view s) { ActionReader(e, s).run(); }

void button_image_blt(Engine& e, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                      int32_t sh) {
  const Surface& img = e.text.btn.image;
  GraphicsState& g = e.graphics;
  // Only 24-bit button images are drawn. Empty sizes or an empty display do nothing.
  if (img.empty() || img.bits != 24 || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || g.display.empty()) return;
  // The window shows the stretched picture; the display surface itself is left as it is.
  Surface shown;
  shown.create_blank(g.display.width, g.display.height);
  // The current window picture is used when it matches the display's size; otherwise the display
  // picture is used.
  const Surface& now = g.window.width == g.display.width && g.window.height == g.display.height ? g.window : g.display;
  shown.pixels = now.pixels;
  stretch_rect(img, sx, sy, sw, sh, shown, dx, dy, dw, dh);
  // Clipped to the surface with inclusive ends: dx = -10 and dw = 50 give columns 0 to 39.
  Rect area{std::max(dx, 0), std::max(dy, 0), std::min(dx + dw, shown.width) - 1, std::min(dy + dh, shown.height) - 1};
  show_on_window(e, shown, area);
}

void draw_text_button(Engine& e, size_t index, bool active) {
  TextState& t = e.text;
  // An index past the page's text buttons is ignored.
  if (index >= t.buttons.size()) return;
  const TextButton& b = t.buttons[index];
  OptionPos pos{true, b.left, b.top};
  draw_option(e, b.text, pos, active ? t.link_active_colour : t.link_colour, OptionFont::Window,
              t.win.origin_x + t.win.pitch_x * t.win.columns);
}

// The button table and the other btndef settings are kept.
void buttons_game_start(Engine& e) {
  ButtonState& b = e.text.btn;
  b.image_name.clear();
  b.image.reset();
  b.timeout = -1;
}

}  // namespace kv
