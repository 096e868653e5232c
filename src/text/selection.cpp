// The selection loop: lays the options out, follows the mouse and the cursor keys, and returns the
// option the player chose. Normal mode draws in the text window; menu mode draws over the whole
// screen for the right-click menu and the save/load screens.
#include "text/selection.h"

#include <algorithm>
#include <optional>

#include "app/autoplay.h"
#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "player/lookback.h"
#include "player/rmenu.h"
#include "player/player.h"
#include "sound/sound.h"
#include "text/text_window.h"

namespace kv {

namespace {

void play_voice(Engine& e, const std::string& file) {
  if (!file.empty()) sound_play_system_sound(e, file);
}

// Where each option lies, for drawing it again and for the hit test.
struct Layout {
  bool menu = false;
  std::vector<int32_t> first_line;  // normal mode: the line each option starts on
  int32_t end_line = 0;             // the line after the last option
  int32_t start_column = 0;
  int32_t widest = 0;               // characters
  // Menu mode: the left x and the line height; option k spans [top(k), top(k) + line height).
  int32_t left_x = 0, line_height = 0, longest_halves = 0, half = 0;

  int32_t menu_top(Engine& e, int32_t k) const { return e.app.screen_h / 2 - (half - k) * line_height; }
};

class SelectionLoop {
 public:
  SelectionLoop(Engine& e, const std::vector<std::string>& options, bool menu)
      : e_(e), t_(e.text), s_(e.text.select), options_(options) {
    lay_.menu = menu;
  }

  int32_t run() {
    s_.highlight = -1;
    if (options_.empty()) return -1;
    play_voice(e_, lay_.menu ? s_.menu_voices[kMenuEntry] : s_.entry_voice);
    t_.wait_interrupted = false;
    e_.script.rclick_interrupted = ScriptState::InterruptedWait::None;  // as in a click wait: an earlier interrupted wait is behind us
    std::optional<PlayerWaitScope> player_wait;
    if (!lay_.menu) player_wait.emplace(e_, PlayerWait::Selection);
    input_stop_skip(e_.app.input);
    if (lay_.menu) prepare_menu_screen();
    else show_window();
    layout();
    if (autoplay_on(e_)) {
      // An unattended run decides at once, as a click on an option would. In menu mode (the
      // right-click menu) leaving the menu is one choice more.
      pump_or_idle(e_);
      const int32_t n = int32_t(options_.size());
      const int32_t k = autoplay_pick(e_, lay_.menu ? n + 1 : n, lay_.menu ? ChoiceKind::Menu : ChoiceKind::Selection);
      if (k >= n) {
        play_voice(e_, s_.menu_voices[kMenuCancel]);
        return -1;
      }
      play_voice(e_, lay_.menu ? s_.menu_voices[kMenuDecide] : s_.decide_voice);
      return k;
    }
    ModalSetup setup;
    setup.right_click_cancels = setup.escape_cancels = true;
    setup.steps = kModalVertical;
    input_.emplace(e_, setup);
    input_->look_at_pointer();

    while (!e_.app.reset_request && !e_.app.quit) {
      const ModalEvent ev = input_->next();
      if (!lay_.menu && player_wait_step(e_)) {
        t_.wait_interrupted = true;
        return -1;
      }
      if (ev.kind == ModalEventKind::Step) move_to(ev.step == ModalStep::Up ? step_back() : step_forward());
      if (ev.kind == ModalEventKind::Move || ev.kind == ModalEventKind::Press ||
          (ev.kind == ModalEventKind::Click && ev.at_pointer))
        set_highlight(hit(ev.x, ev.y));
      if (ev.kind == ModalEventKind::Click && s_.highlight >= 0) {
        int32_t chosen = s_.highlight;
        play_voice(e_, lay_.menu ? s_.menu_voices[kMenuDecide] : s_.decide_voice);
        draw(chosen, false);
        s_.highlight = -1;
        return chosen;
      }
      if (!lay_.menu && ev.kind == ModalEventKind::Wheel && ev.delta > 0) run_lookback(e_);
      if (ev.kind == ModalEventKind::Cancel) {
        if (s_.highlight >= 0) draw(s_.highlight, false);
        s_.highlight = -1;
        if (lay_.menu) {
          play_voice(e_, s_.menu_voices[kMenuCancel]);
          return -1;
        }
        if (right_click_menu()) return -1;
      }
      if (!lay_.menu) animation_tick(e_);
    }
    return -1;
  }

 private:
  // Normal mode: the window comes onto the screen (at once when it is there already).
  void show_window() {
    t_.window_visible = true;
    if (t_.window_shown) {
      add_dirty_all(e_);
      show_dirty(e_);
    } else {
      show_window_with_effect(e_, true);
      t_.window_shown = true;
    }
  }

  // Menu mode: the screen without the text window, filtered by the menu window colour.
  void prepare_menu_screen() {
    GraphicsState& g = e_.graphics;
    bool visible = t_.window_visible;
    t_.window_visible = false;
    compose(e_, nullptr);
    t_.window_visible = visible;
    int32_t c = s_.menu_window.colour;
    if ((c & 0xFFFFFF) != 0xFFFFFF) {
      for (int32_t y = 0; y < g.compose.height; ++y)
        tint_pixels(g.compose.row(y), g.compose.width, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    }
    if (g.display.width == g.compose.width && g.display.height == g.compose.height)
      g.display.pixels = g.compose.pixels;
    present_display(e_);
  }

  void layout() {
    if (lay_.menu) {
      const MenuWindowLayout& m = s_.menu_window;
      for (const std::string& o : options_) lay_.longest_halves = std::max(lay_.longest_halves, int32_t(e_.codepage.width(o)));
      lay_.left_x = e_.app.screen_w / 2 - m.glyph_w * lay_.longest_halves / 4;
      lay_.line_height = m.pitch_y;
      lay_.half = int32_t(options_.size()) / 2;
    } else {
      lay_.start_column = t_.cur.column;
      lay_.end_line = t_.cur.line;
    }
    for (size_t k = 0; k < options_.size(); ++k) {
      if (!lay_.menu) lay_.first_line.push_back(lay_.end_line);
      lay_.widest = std::max(lay_.widest, draw(int32_t(k), false));
      lay_.end_line = next_line_;
    }
  }

  // Draws option k in the normal or the mouse-over colour; returns its width in characters.
  int32_t draw(int32_t k, bool over) {
    int32_t colour = lay_.menu ? (over ? s_.menu_over_colour : s_.menu_normal_colour)
                               : (over ? s_.over_colour : s_.normal_colour);
    if (lay_.menu) {
      OptionPos pos{true, lay_.left_x, lay_.menu_top(e_, k)};
      return draw_option(e_, options_[size_t(k)], pos, colour, OptionFont::Menu);
    }
    OptionPos pos{false, lay_.start_column, lay_.first_line[size_t(k)]};
    int32_t w = draw_option(e_, options_[size_t(k)], pos, colour, OptionFont::Window);
    next_line_ = pos.y;
    return w;
  }

  // Left edge of the hit area and of the pointer target: the starting column's pixel position.
  int32_t left_edge() const {
    if (lay_.menu) return lay_.left_x;
    return t_.win.origin_x + lay_.start_column * t_.win.pitch_x;
  }

  int32_t option_top(int32_t k) const {
    if (lay_.menu) return e_.app.screen_h / 2 - (lay_.half - k) * lay_.line_height;
    return t_.win.origin_y + lay_.first_line[size_t(k)] * t_.win.pitch_y;
  }

  int32_t hit(int32_t x, int32_t y) const {
    int32_t n = int32_t(options_.size());
    if (lay_.menu) {
      int32_t right = lay_.left_x + (lay_.longest_halves + 1) / 2 * s_.menu_window.pitch_x;
      if (x < lay_.left_x || x >= right) return -1;
      for (int32_t k = 0; k < n; ++k)
        if (y >= option_top(k) && y < option_top(k) + lay_.line_height) return k;
      return -1;
    }
    const TextWindow& w = t_.win;
    if (x <= left_edge() || x > w.origin_x + (lay_.start_column + lay_.widest) * w.pitch_x) return -1;
    for (int32_t k = 0; k < n; ++k) {
      int32_t next = k + 1 < n ? lay_.first_line[size_t(k) + 1] : lay_.end_line;
      if (y >= option_top(k) && y < w.origin_y + next * w.pitch_y) return k;
    }
    return -1;
  }

  void set_highlight(int32_t k) {
    if (k == s_.highlight) return;
    if (k >= 0) play_voice(e_, lay_.menu ? s_.menu_voices[kMenuOver] : s_.over_voice);
    if (s_.highlight >= 0) draw(s_.highlight, false);
    if (k >= 0) draw(k, true);
    if (k >= 0) player_option_highlighted(e_, options_[size_t(k)]);
    s_.highlight = k;
  }

  int32_t step_back() const {
    int32_t n = int32_t(options_.size());
    return s_.highlight <= 0 ? n - 1 : s_.highlight - 1;
  }
  int32_t step_forward() const {
    int32_t n = int32_t(options_.size());
    return s_.highlight + 1 >= n ? 0 : s_.highlight + 1;
  }

  // Moves the pointer onto option k; the move it causes highlights the option.
  void move_to(int32_t k) {
    int32_t x = lay_.menu ? left_edge() : left_edge() + 1;
    int32_t y = option_top(k);
    e_.platform.warp_mouse(x, y);
    set_highlight(k);
  }


  // The right-click menu during a selection; true when its action ends the selection.
  bool right_click_menu() {
    if (right_click_action(e_)) {
      t_.wait_interrupted = true;
      if (e_.script.rclick_routine_active) e_.script.rclick_interrupted = ScriptState::InterruptedWait::Selection;
      return true;
    }
    // The menu restored the screen; the options are drawn again and the pointer looked at afresh.
    for (size_t k = 0; k < options_.size(); ++k) draw(int32_t(k), false);
    input_->look_at_pointer();
    return false;
  }

  Engine& e_;
  TextState& t_;
  SelectionState& s_;
  const std::vector<std::string>& options_;
  std::optional<ModalInput> input_;
  Layout lay_;
  int32_t next_line_ = 0;  // the line after the option drawn last
};

}  // namespace

int32_t run_selection(Engine& e, const std::vector<std::string>& options) {
  return SelectionLoop(e, options, false).run();
}

int32_t run_selection_menu(Engine& e, const std::vector<std::string>& options) {
  return SelectionLoop(e, options, true).run();
}

void selection_reinit_defaults(Engine& e) {
  e.text.select = SelectionState{};
}

}  // namespace kv
