// State of the text subsystem, owned by the engine object: the text window and its fonts, the text
// layers, the display-text settings, the wait modes and the traps.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "text/choice_state.h"

namespace kv {

class FontEngine;  // text/font.h

constexpr int kMaxWindowChips = 1000;
constexpr int kMaxTextButtons = 100;
constexpr int kLookbackPageBytes = 5000;
constexpr size_t kKinsokuListBytes = 511;
constexpr size_t kClickstrBytes = 255;
constexpr size_t kFaceNameBytes = 255;

enum class WaitKind { None, Click, Page };

// Click-trap modes: which inputs fire the trap.
enum class TrapMode { Left, LeftRight, LeftSkip, LeftRightSkip, Right };
enum class TrapState { Armed, Stopped, FiredWhileStopped };

struct WaitCursor {
  bool relative = true;
  int32_t x = 0, y = 0;
  std::string spec;
  Surface image;
};

struct TextButton {
  int32_t number = 0;
  int32_t left = 0, top = 0, right = 0;
  std::string text;
  std::string ex_string;  // set by `textexbtn`
};

// The small lookback feed: the page being shown and the committed pages, newest last.
struct LookbackLog {
  bool recording = true;
  bool committed = false;
  int32_t max_pages = 16;
  std::string current;  // at most kLookbackPageBytes bytes
  std::string tag;      // the current name tag
  bool tag_pending = false;  // a tag was handed over for the page being shown
  std::vector<std::string> pages;
  std::vector<std::string> tags;
};

// The sprite font of text images; width -1 means cleared (the text window's font is used).
struct SpriteFont {
  std::string face;
  int32_t w = -1, h = 0, pitch_x = 0, pitch_y = 0;
  bool bold = false, shadow = false;
};

struct TextWindow {
  int32_t origin_x = 21, origin_y = 16;
  int32_t columns = 23, lines = 16;
  int32_t glyph_w = 26, glyph_h = 26;
  int32_t pitch_x = 26, pitch_y = 28;
  int32_t speed = 20;
  bool bold = true, shadow = true;
  int32_t colour = 0x999999;  // -1: the background is `image`
  std::string image_spec;
  Surface image;
  int32_t left = 0, top = 0, right = 640, bottom = 480;
  int32_t text_r = 255, text_g = 255, text_b = 255;
};

struct TextCursor {
  int32_t column = 0, line = 0;
  // The cursor stands in the middle of the cell at `column` (after an odd run of single-byte
  // characters); kept over a line that ends in `/`.
  bool half = false;
  // Single-byte text ended a line on the last line of the page: the next character drawn first waits
  // for a click and starts a new page.
  bool page_full = false;
  int32_t indent = 0;
  int32_t orientation = 0, requested_orientation = 0;  // 0 horizontal, 1 vertical
};

struct TextState {
  TextWindow win;
  TextCursor cur;
  std::array<WaitCursor, 2> cursors;

  // Speed table of the menu's slow, normal and fast items; the menu picks the index.
  std::array<int32_t, 3> speed_table{40, 10, 0};
  int32_t speed_slider_min = 0, speed_slider_max = 0;
  bool custom_speed_menu = false;  // the menu has a custom text-speed item

  std::string default_face = "SimHei";
  std::string selected_face = "SimHei";
  std::string page_face = "SimHei";
  SpriteFont sprite_font;
  int32_t render_type = 0;  // `mojitype`: 0 smoothed, 1 plain, 2 outlined

  // Text layers: colour (24-bit, screen-sized) and coverage (one byte per pixel, top row first).
  Surface colour_layer;
  std::vector<uint8_t> alpha_layer;
  int32_t layer_w = 0, layer_h = 0;

  bool window_visible = false;  // the compositor draws the window
  bool window_shown = false;    // the window background is on the screen
  int32_t erase_mode = 1;
  int32_t text_mode = 1;
  bool text_hidden = false;
  bool shadow_offset = false;
  int32_t shadow_dx = 0, shadow_dy = 0;
  std::array<int32_t, 256> palette{};
  std::vector<int32_t> window_chips;

  // Display-text settings.
  std::string clickstr;
  int32_t clickstr_margin = 0;
  std::string kinsoku_start;  // characters that must not begin a line
  std::string kinsoku_end;    // characters that must not end a line
  bool kinsoku_off = false;
  bool ruby_on = false, ruby_on_when_used = false;
  int32_t ruby_w = -1, ruby_h = -1;
  std::string ruby_face;
  std::string textgosub_label;
  bool clickskippage = false;
  // English mode (`english` in the define block): lines that begin with `>`, with `"` or with a word
  // that is no command are single-byte display lines.
  bool english = false;
  bool skip_to_page_end = false;
  std::vector<TextButton> buttons;
  int32_t button_start = 1;
  int32_t next_button = 1;
  int32_t link_colour = 0xFFFF00, link_active_colour = 0x88FFFF;
  // The wait a textgosub routine was entered from, completed by `texec`.
  WaitKind textgosub_wait = WaitKind::None;
  bool textgosub_at_line_end = false;
  int32_t last_line_chars = 0;  // half the byte length of the last display line (auto mode)

  // Waits and modes.
  WaitKind wait_kind = WaitKind::None;
  int32_t autoclick_ms = 0;
  int32_t auto_time = 1000;
  int32_t auto_slider_min = 0, auto_slider_max = 0;
  std::string click_voice, page_voice;
  uint32_t timer_base = 0;
  bool wait_interrupted = false;  // the last click wait ended by the right-click menu's action

  // Traps: at most one kind is active.
  std::string trap_label;
  TrapMode trap_mode = TrapMode::Left;
  TrapState trap_state = TrapState::Armed;
  bool timer_trap = false;
  std::string timer_trap_label;
  uint32_t timer_trap_deadline = 0;
  TrapState timer_trap_state = TrapState::Armed;
  // The variable the next click's value (1 left, -1 right) goes to: a numeric variable or an array
  // element, by number and place, so a load or a new declaration in between leaves no stale address.
  struct ClickValueTarget {
    int32_t var = -1;    // numeric variable, or -1 for an array element
    int32_t array = -1;  // the array's number
    size_t offset = 0;   // the element's place in the array's data
  };
  std::optional<ClickValueTarget> lr_value_target;

  // The string half of the result value `getret` reads (the integer is the script's shared one).
  std::string ret_string;

  LookbackLog lookback;
  SelectionState select;
  ButtonState btn;
  std::shared_ptr<FontEngine> fonts;
};

}  // namespace kv
