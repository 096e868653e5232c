// The button wait: shows what is under the mouse, follows the keyboard and returns the clicked
// button's number or a negative code for a right click, a timeout, the wheel, a key or the mouse
// leaving the button area.
//
// Sections: hit testing; showing and restoring a hovered entry; keys; the wait loop.
#include <algorithm>
#include <optional>
#include <vector>

#include "app/autoplay.h"
#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "graphics/blend.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/surface_ops.h"
#include "persist/global_files.h"
#include "player/player.h"
#include "sound/sound.h"
#include "text/buttons.h"
#include "text/selection.h"
#include "text/text_window.h"

namespace kv {

namespace {

using platform::Key;
using platform::MsgId;

// Milliseconds into a wait after which the global files are saved, once per wait.
constexpr uint32_t kSaveGlobalsMs = 1000;

// The keys a button wait reports, with their results.
struct KeyResult {
  Key key;
  int32_t result;
};

// One object serves one wait: `run` prepares the screen and input, then `loop` turns `ModalInput`
// events and held keys into a result. `hover_` is the entry currently drawn as hovered, numbered
// as `hit` numbers them, and it is restored before another is shown.
class ButtonWait {
 public:
  // Text and select waits are text-style: they end on skip, auto or autoclick like a text wait,
  // and they keep the text window shown.
  ButtonWait(Engine& e, ButtonWaitKind kind)
      : e_(e), t_(e.text), b_(e.text.btn), in_(e.app.input), kind_(kind),
        text_style_(kind == ButtonWaitKind::TextBtnwait || kind == ButtonWaitKind::SelectBtnwait) {}

  int32_t run() {
    PlayerWaitScope player_wait(e_, PlayerWait::Button);
    // Text buttons count only while text buttons are on; `text_count_` bounds every later loop
    // over them.
    text_count_ = b_.text_buttons_on ? t_.buttons.size() : 0;
    // The modes at the start are kept so the `getskipoff` check can return -60 or -61 when either
    // one changes.
    skip0_ = in_.skip_mode;
    auto0_ = in_.auto_mode;
    if (!text_style_ && !b_.no_window_erase) hide_text_window(e_);
    for (const ButtonEntry& entry : b_.table)
      if (button_kind(entry) == ButtonKind::CustomSelection) has_csel_ = true;
    if (kind_ != ButtonWaitKind::TextBtnwait) input_stop_skip(e_.app.input);
    auto& q = e_.platform.queue();
    // In a text wait, a queued left or right release stops both skip and auto, and the saved modes
    // are cleared to match, so `getskipoff` does not report this as a change.
    if (kind_ == ButtonWaitKind::TextBtnwait && (q.peek(MsgId::LButtonUp) || q.peek(MsgId::RButtonUp))) {
      input_stop_skip_and_auto(e_.app.input);
      skip0_ = auto0_ = false;
    }
    if (kind_ == ButtonWaitKind::SelectBtnwait) q.remove_first(MsgId::Command);
    // Releases of either button sent before the wait are dropped; the rest of the queue is handled.
    // Up and Down move the pointer over the buttons unless the game reads the cursor keys itself.
    ModalSetup setup;
    setup.start = ModalStart::DropThenHandleQueued;
    setup.drop_right_releases = true;
    setup.right_click_cancels = true;
    setup.steps = b_.keys.cursor ? 0 : kModalVertical;
    // `input_` exists only from here on; `loop` and the pointer moves rely on `run` having made
    // it.
    input_.emplace(e_, setup);

    show_initial_state();
    if (autoplay_on(e_) && !b_.table.empty()) {
      // An unattended run clicks after a moment, as a player would: on a random button of the table,
      // or (one chance more than there are buttons) on no button, which gives 0, so that the branches
      // a script keeps for a click beside the buttons are played too.
      t0_ = e_.platform.now_ms();
      t0_set_ = true;
      pump_or_idle(e_);
      // With 3 buttons the pick is one of 0 to 3, and 3 gives result 0.
      const size_t k = size_t(autoplay_pick(e_, int32_t(b_.table.size()) + 1, ChoiceKind::Buttons));
      return finish(k < b_.table.size() ? b_.table[k].number : 0);
    }
    // This early exit returns before the custom selections are drawn and before `t0_set_` is set,
    // so `elapsed` is recorded as 0.
    if (text_style_ && ((in_.skip_mode && t_.autoclick_ms == 0) || skip_key(e_))) return finish(0);
    for (size_t k = 0; k < b_.table.size(); ++k)
      if (button_kind(b_.table[k]) == ButtonKind::CustomSelection) draw_csel(b_.table[k], false);
    input_->look_at_pointer();
    // The clock restarts here so timeouts, auto mode and the globals save count from when the wait
    // is ready.
    t0_ = e_.platform.now_ms();
    return loop();
  }

  bool loaded() const { return loaded_; }

 private:
  // ---- hit testing -----------------------------------------------------------------------------
  bool transparent_at(const ButtonEntry& entry, int32_t x, int32_t y) {
    // See-through is the answer when the sprite has no surface or the point lies outside its
    // current cell.
    const Sprite& sp = e_.graphics.sprites[size_t(button_sprite(entry))];
    const Surface& s = sp.surface;
    if (s.empty()) return true;
    int32_t cw = s.cell_width();
    int32_t i = x - sp.x, j = y - sp.y;
    if (i < 0 || j < 0 || i >= cw || j >= s.height) return true;
    int32_t cell = std::clamp(s.current_cell, 0, std::max(s.cell_count - 1, 0));
    // In alpha mode each cell holds the image followed by its mask, both `cw` wide: with cw 40,
    // cell 1 and i 5, px is 85 and the mask pixel is at 125.
    int32_t step = s.trans_mode == kTransAlpha ? 2 * cw : cw;
    int32_t px = cell * step + i;
    if (s.bits == 8) {
      uint8_t v = s.row(j)[px];
      // 8-bit copy and alpha surfaces are never see-through; any other 8-bit mode compares against
      // the key index.
      if (s.trans_mode == kTransCopy || s.trans_mode == kTransAlpha) return false;
      return v == surface_key_index(s);
    }
    // Depths other than 8 and 24 count as opaque.
    if (s.bits != 24) return false;
    const uint8_t* p = s.row(j) + size_t(px) * 3;
    switch (s.trans_mode) {
      case kTransAlpha: return s.row(j)[size_t(px + cw) * 3] == 255;  // a white mask is see-through
      case kTransCopy: return false;
      default: {
        uint8_t key[3];
        surface_key_bgr(s, key);
        return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
      }
    }
  }

  bool inside_text_button(const TextButton& tb, int32_t x, int32_t y) const {
    const TextWindow& w = t_.win;
    // Edges are exclusive here, unlike the table entries, and a line is one vertical pitch tall.
    if (tb.right >= tb.left) return x > tb.left && x < tb.right && y > tb.top && y < tb.top + w.pitch_y;
    // A button that wrapped: the rest of its first line, or its second line.
    int32_t line_end = w.origin_x + w.pitch_x * w.columns;
    return (x > tb.left && x < line_end && y > tb.top && y < tb.top + w.pitch_y) ||
           (x > w.origin_x && x < tb.right && y > tb.top + w.pitch_y && y < tb.top + 2 * w.pitch_y);
  }

  // The entry under (x, y): table index, table size + text-button index, or -1.
  int32_t hit(int32_t x, int32_t y) {
    int32_t found = -1;
    for (size_t k = 0; k < b_.table.size(); ++k) {
      const ButtonEntry& entry = b_.table[k];
      // Entries numbered at or below `mask` cannot be hit.
      if (entry.number <= b_.mask || x < entry.left || x > entry.right || y < entry.top || y > entry.bottom) continue;
      ButtonKind kind = button_kind(entry);
      if (b_.transparent_hits && (kind == ButtonKind::Sprite || kind == ButtonKind::ExSprite) &&
          transparent_at(entry, x, y))
        continue;
      // A later match overwrites an earlier one, so the last matching table entry wins, and any
      // matching text button wins over all table entries.
      found = int32_t(k);
    }
    for (size_t k = 0; k < text_count_ && k < t_.buttons.size(); ++k)
      if (t_.buttons[k].number > b_.mask && inside_text_button(t_.buttons[k], x, y))
        found = int32_t(b_.table.size() + k);
    return found;
  }

  int32_t number_of(int32_t index) const {
    // No entry gives 0, so a click beside every button returns 0.
    if (index < 0) return 0;
    if (size_t(index) < b_.table.size()) return b_.table[size_t(index)].number;
    return t_.buttons[size_t(index) - b_.table.size()].number;
  }

  // ---- showing and restoring -------------------------------------------------------------------
  bool any_action_strings() const {
    for (const ButtonEntry& entry : b_.table)
      if (button_kind(entry) == ButtonKind::ExSprite && !entry.action.empty()) return true;
    for (size_t k = 0; k < text_count_ && k < t_.buttons.size(); ++k)
      if (!t_.buttons[k].ex_string.empty()) return true;
    return false;
  }
  bool text_action_strings() const {
    for (size_t k = 0; k < text_count_ && k < t_.buttons.size(); ++k)
      if (!t_.buttons[k].ex_string.empty()) return true;
    return false;
  }

  // The sprite area is marked dirty only when the cell or visibility changes, so hovering the same
  // entry again draws nothing.
  void set_sprite_cell(int32_t n, int32_t cell) {
    Sprite& sp = e_.graphics.sprites[size_t(n)];
    if (!sp.defined()) return;
    int32_t c = std::clamp(cell, 0, std::max(sp.surface.cell_count - 1, 0));
    if (sp.surface.current_cell != c || !sp.visible) {
      sp.surface.current_cell = c;
      sp.visible = 1;
      add_sprite_area(e_, n);
    }
  }

  void draw_csel(const ButtonEntry& entry, bool over) {
    const SelectionState& s = t_.select;
    // This reverses the encoding made in `cselbtn`; an index past the current options draws
    // nothing.
    size_t opt = size_t(-1 - entry.src_x);
    if (opt >= s.csel_texts.size()) return;
    OptionPos pos{true, entry.left, entry.top};
    draw_option(e_, s.csel_texts[opt], pos, over ? s.over_colour : s.normal_colour, OptionFont::Window);
  }

  void copy_area(const Surface& src, int32_t sx, int32_t sy, const ButtonEntry& entry) {
    Surface& d = e_.graphics.display;
    copy_rect(src, sx, sy, d, entry.left, entry.top, entry.width, entry.height);
    // The rectangle shown is clipped to the display, and an entry wholly off screen shows nothing.
    Rect r{std::max(entry.left, 0), std::max(entry.top, 0), std::min(entry.right, d.width - 1),
           std::min(entry.bottom, d.height - 1)};
    if (!r.empty()) show_on_window(e_, d, r);
  }

  void show_initial_state() {
    for (const ButtonEntry& entry : b_.table) {
      ButtonKind kind = button_kind(entry);
      if (kind == ButtonKind::Sprite || kind == ButtonKind::ExSprite) set_sprite_cell(button_sprite(entry), 0);
    }
    for (size_t k = 0; k < text_count_; ++k) draw_text_button(e_, k, false);
    // The default action runs once at the start, and only if some button has an action string.
    if (any_action_strings()) run_button_string(e_, b_.default_action);
    show_dirty(e_);
  }

  void restore(int32_t index) {
    if (index < 0) return;
    if (size_t(index) >= b_.table.size()) {
      draw_text_button(e_, size_t(index) - b_.table.size(), false);
      if (text_action_strings()) run_button_string(e_, b_.default_action);
      return;
    }
    const ButtonEntry& entry = b_.table[size_t(index)];
    switch (button_kind(entry)) {
      case ButtonKind::Sprite: set_sprite_cell(button_sprite(entry), 0); break;
      case ButtonKind::ExSprite:
        set_sprite_cell(button_sprite(entry), 0);
        run_button_string(e_, b_.default_action);
        break;
      case ButtonKind::CustomSelection: draw_csel(entry, false); break;
      // An image button goes back to normal by copying the composed screen over its own area.
      case ButtonKind::Image: copy_area(e_.graphics.compose, entry.left, entry.top, entry); break;
    }
  }

  void show(int32_t index) {
    if (index < 0) return;
    if (size_t(index) >= b_.table.size()) {
      size_t k = size_t(index) - b_.table.size();
      draw_text_button(e_, k, true);
      if (!t_.buttons[k].ex_string.empty()) {
        run_button_string(e_, b_.default_action);
        run_button_string(e_, t_.buttons[k].ex_string);
      }
      return;
    }
    const ButtonEntry& entry = b_.table[size_t(index)];
    switch (button_kind(entry)) {
      case ButtonKind::Sprite: set_sprite_cell(button_sprite(entry), 1); break;
      case ButtonKind::ExSprite: {
        int32_t n = button_sprite(entry);
        const Sprite& sp = e_.graphics.sprites[size_t(n)];
        // A one-cell extended sprite stays on cell 0 while hovered.
        set_sprite_cell(n, sp.surface.cell_count > 1 ? 1 : 0);
        // The default action runs first so the entry's own action applies over it.
        run_button_string(e_, b_.default_action);
        run_button_string(e_, entry.action);
        break;
      }
      case ButtonKind::CustomSelection: draw_csel(entry, true); break;
      case ButtonKind::Image:
        if (!b_.image.empty()) copy_area(b_.image, entry.src_x, entry.src_y, entry);
        break;
    }
  }

  // `restore` and `show` run only when the hit entry changes, and both are put on screen with one
  // `show_dirty`.
  void update_hover(int32_t x, int32_t y) {
    int32_t now = hit(x, y);
    if (now == hover_) return;
    restore(hover_);
    hover_ = now;
    show(hover_);
    show_dirty(e_);
  }

  // ---- keys ------------------------------------------------------------------------------------
  std::vector<KeyResult> key_results() const {
    std::vector<KeyResult> out;
    const ButtonKeys& k = b_.keys;
    // Escape and Space are reported only under `useescspc`, and Space is left out when it counts
    // as a click.
    if (e_.script.modes.useescspc) {
      out.push_back({Key::Escape, -10});
      if (!b_.space_is_click) out.push_back({Key::Space, -11});
    }
    if (k.pageup || k.page) out.push_back({Key::PageUp, -12});
    if (k.page) out.push_back({Key::PageDown, -13});
    // Enter is reported only after it has been seen up during this wait, so an Enter already held
    // when the wait begins gives no result.
    if (k.enter && enter_released_) out.push_back({Key::Enter, -19});
    if (k.tab) out.push_back({Key::Tab, -20});
    if (k.function)
      for (int f = 0; f < 12; ++f) out.push_back({Key(int(Key::F1) + f), -21 - f});
    if (k.cursor) {
      out.push_back({Key::Up, -40});
      out.push_back({Key::Right, -41});
      out.push_back({Key::Down, -42});
      out.push_back({Key::Left, -43});
    }
    if (k.insert) out.push_back({Key::Insert, -50});
    if (k.zxc) {
      out.push_back({Key::Z, -51});
      out.push_back({Key::X, -52});
      out.push_back({Key::C, -53});
    }
    return out;
  }

  // The pointer moves to the previous or next table entry (Up and Down without `getcursor`).
  void move_pointer(bool forward) {
    // Only entries with left and top above 0 are stepped to; the indexes come out ascending, which
    // the binary searches below need.
    std::vector<size_t> targets;
    for (size_t k = 0; k < b_.table.size(); ++k)
      if (b_.table[k].left > 0 && b_.table[k].top > 0) targets.push_back(k);
    if (targets.empty()) return;
    size_t target = forward ? targets.front() : targets.back();
    if (hover_ >= 0 && size_t(hover_) < b_.table.size()) {
      if (forward) {
        // With targets {0, 2, 5} and hover 2, forward goes to 5 and backward to 0; forward from 5
        // wraps to 0 and backward from 0 wraps to 5.
        auto it = std::upper_bound(targets.begin(), targets.end(), size_t(hover_));
        if (it != targets.end()) target = *it;
      } else {
        auto it = std::lower_bound(targets.begin(), targets.end(), size_t(hover_));
        if (it != targets.begin()) target = *(it - 1);
      }
    }
    const ButtonEntry& entry = b_.table[target];
    int32_t x = entry.left, y = entry.top;
    ButtonKind kind = button_kind(entry);
    // With transparent hits the pointer goes to the first opaque pixel, row by row, so the hit
    // test finds this entry there; if none is opaque it stays at the top-left corner.
    if (b_.transparent_hits && (kind == ButtonKind::Sprite || kind == ButtonKind::ExSprite)) {
      bool found = false;
      for (int32_t j = entry.top; j <= entry.bottom && !found; ++j)
        for (int32_t i = entry.left; i <= entry.right && !found; ++i)
          if (!transparent_at(entry, i, j)) {
            x = i;
            y = j;
            found = true;
          }
    }
    e_.platform.warp_mouse(x, y);
    update_hover(x, y);
  }

  // Returns a key result once the key is released, or after 125 ms (Space and Escape only once
  // released); 1 when nothing is to be returned yet.
  int32_t poll_keys(uint32_t now) {
    if (!key_held(e_, Key::Enter)) enter_released_ = true;
    if (pending_ == Key::None) {
      for (const KeyResult& k : key_results()) {
        if (!key_held(e_, k.key)) continue;
        pending_ = k.key;
        pending_result_ = k.result;
        pending_since_ = now;
        // The character the key also sent must not count as a click.
        e_.platform.queue().remove_all(MsgId::Char);
        break;
      }
      if (pending_ == Key::None) return 1;
    }
    bool released = !key_held(e_, pending_);
    bool needs_release = pending_ == Key::Space || pending_ == Key::Escape;
    // Space and Escape wait for release; other keys also fire after being held for
    // `kModalKeyRepeatMs`.
    if (!released && (needs_release || now - pending_since_ < kModalKeyRepeatMs)) return 1;
    Key key = pending_;
    pending_ = Key::None;
    e_.platform.queue().remove_all(MsgId::Char);
    input_take_left_click(e_.app.input);
    // Returning 1 keeps the wait running after the pointer has moved.
    if (key == Key::Escape && b_.esc_cursor && hover_ >= 0) {
      e_.platform.warp_mouse(b_.esc_x, b_.esc_y);
      update_hover(b_.esc_x, b_.esc_y);
      return 1;
    }
    return pending_result_;
  }

  // ---- the wait loop ---------------------------------------------------------------------------
  void close_custom_page() {
    // A wait with custom selection buttons commits the page to the lookback and starts a new page,
    // except in `selectbtnwait`.
    if (has_csel_ && kind_ != ButtonWaitKind::SelectBtnwait) {
      lookback_commit(e_);
      new_page(e_);
    }
  }

  int32_t finish(int32_t result) {
    b_.elapsed = int32_t(e_.platform.now_ms() - t0_);
    // Until `t0_set_` is set the start time is not a wait start, so `elapsed` is recorded as 0.
    if (!t0_set_) b_.elapsed = 0;
    return result;
  }

  bool area_crossed(int32_t y) const {
    // A positive area is crossed by moving above it, a negative one by moving below its absolute
    // value: with area -400, y 401 crosses.
    if (b_.area > 0) return y < b_.area;
    if (b_.area < 0) return y > -b_.area;
    return false;
  }

  int32_t loop() {
    t0_set_ = true;
    bool globals_saved = false;
    while (true) {
      uint32_t now = e_.platform.now_ms();
      if (b_.keys.skipoff) {
        if (in_.skip_mode != skip0_) return finish(-60);
        if (in_.auto_mode != auto0_) return finish(-61);
      }
      if (text_style_ && ((in_.skip_mode && t_.autoclick_ms == 0) || skip_key(e_))) return finish(0);
      if (e_.app.reset_request) return finish(0);
      if (!globals_saved && now - t0_ >= kSaveGlobalsMs) {
        globals_saved = true;
        save_global_files(e_);
      }
      // The result is -2, or -5 under `usewheel`, and `elapsed` is set to exactly the timeout
      // rather than the real time.
      if (b_.timeout >= 0 && int64_t(now - t0_) > b_.timeout &&
          !(b_.timeout_waits_voice && sound_wave_playing(e_, 0))) {
        save_global_files(e_);
        b_.elapsed = b_.timeout;
        return e_.script.modes.usewheel ? -5 : -2;
      }
      if (text_style_) {
        int64_t since = int64_t(now - t0_);
        // A negative auto time is per character: -50 with 20 characters on the last line gives
        // 1000 ms.
        int64_t auto_ms = t_.auto_time >= 0 ? t_.auto_time : int64_t(t_.last_line_chars) * -int64_t(t_.auto_time);
        if (in_.auto_mode && since >= auto_ms && !sound_wave_playing(e_, 0)) return finish(0);
        if (t_.autoclick_ms != 0 && since >= t_.autoclick_ms) return finish(0);
      }
      const ModalEvent ev = input_->next();
      // This is checked after `next` so an input event that loads another page ends the wait
      // before that event is acted on.
      if (player_wait_step(e_)) {
        // Rollback loaded another page: the wait ends as the page it belonged to is gone.
        loaded_ = true;
        return 0;
      }
      now = e_.platform.now_ms();
      if (ev.kind == ModalEventKind::Move || ev.kind == ModalEventKind::Press ||
          (ev.kind == ModalEventKind::Click && ev.at_pointer)) {
        // Crossing the area is checked only on moves; presses and clicks just update the hover.
        if (ev.kind == ModalEventKind::Move && area_crossed(ev.y)) {
          if (!b_.no_window_erase) {
            // Unless `btnnowindowerase` was given, the composed screen is put back, which removes
            // the hover drawing.
            e_.graphics.display.pixels = e_.graphics.compose.pixels;
            present_display(e_);
          }
          close_custom_page();
          return finish(-4);
        }
        update_hover(ev.x, ev.y);
      }
      if (ev.kind == ModalEventKind::Step) move_pointer(ev.step == ModalStep::Down);
      int32_t key = poll_keys(now);
      if (key != 1) return finish(key);
      bool click = ev.kind == ModalEventKind::Click;
      if (b_.down_clicks && key_held(e_, Key::MouseLeft)) {
        // `btndown`: holding the button is a click.
        b_.pressed = true;
        click = true;
      }
      if (click) {
        close_custom_page();
        // The index of a clicked text button is kept for `erasetextbtn`.
        if (hover_ >= 0 && size_t(hover_) >= b_.table.size()) b_.last_text_button = hover_ - int32_t(b_.table.size());
        return finish(number_of(hover_));
      }
      if (ev.kind == ModalEventKind::Wheel && e_.script.modes.usewheel) {
        close_custom_page();
        // Wheel up gives -2 and down gives -3; without `usewheel` the wheel is ignored.
        return finish(ev.delta > 0 ? -2 : -3);
      }
      if (ev.kind == ModalEventKind::Cancel) {
        close_custom_page();
        return finish(-1);
      }
      // This is checked on every pass, so the pointer resting on a button in range also returns.
      if (b_.over_min > 0 && hover_ >= 0) {
        int32_t n = number_of(hover_);
        if (n >= b_.over_min && n <= b_.over_max) return finish(n);
      }
      // Sprite animations keep running while the wait continues.
      animation_tick(e_);
    }
  }

  Engine& e_;
  TextState& t_;
  ButtonState& b_;
  const InputState& in_;
  ButtonWaitKind kind_;
  bool text_style_;
  size_t text_count_ = 0;
  bool skip0_ = false, auto0_ = false, has_csel_ = false;
  int32_t hover_ = -1;
  uint32_t t0_ = 0;
  bool t0_set_ = false;
  // Held in an optional so it is built in `run`, after the setup that depends on the wait kind.
  std::optional<ModalInput> input_;
  Key pending_ = Key::None;
  int32_t pending_result_ = 0;
  uint32_t pending_since_ = 0;
  bool enter_released_ = false;
  bool loaded_ = false;
};

}  // namespace

std::optional<int32_t> button_wait(Engine& e, ButtonWaitKind kind) {
  ButtonWait wait(e, kind);
  const int32_t result = wait.run();
  // A wait cut short by another page being loaded returns no value, so the command stores nothing.
  if (wait.loaded()) return std::nullopt;
  return result;
}

}  // namespace kv
