// The lookback viewer: draws a logged page over the text window in the lookback colour, with the
// up and down buttons, and pages with the wheel, the keys and the buttons until the player leaves.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/surface_ops.h"
#include "player/lookback.h"
#include "player/menu_look.h"
#include "player/screen_text.h"
#include "sound/sound.h"
#include "text/page_layout.h"
#include "text/text_window.h"

namespace kv {

namespace {

// These indexes into `buttons` follow the load order of `lookbackbutton` and the default pictures.
enum Button { kUpOn, kUpOff, kDownOn, kDownOff };
enum class Hover { None, Older, Newer };

struct Viewer {
  Engine& e;
  TextState& t;
  LookbackViewState& v;
  // The page counts from the newest: 1 is the newest page and `pages()` is the oldest.
  int32_t k = 1;
  // Set until the first page is drawn; that first drawing may hide the window and uses the window
  // effect.
  bool first = true;
  Hover hover = Hover::None;
  // These hold the display pixels under the image buttons, so a redraw can put them back.
  KeptArea up_area, down_area;
  // Built in `run` only after the first page is shown.
  std::optional<ModalInput> input;

  explicit Viewer(Engine& en) : e(en), t(en.text), v(en.menus.lookback) {}

  int32_t pages() const { return int32_t(t.lookback.pages.size()); }
  // With 3 pages, k = 3 has no older page and k = 1 has no newer one.
  bool older_exists() const { return k < pages(); }
  bool newer_exists() const { return k > 1; }

  // Draws the page text as the display-text processor lays out a page (the same wrapping and
  // kinsoku rules, ruby over its base where the line spacing leaves room), all at once.
  void draw_text(const std::string& page) {
    const TextWindow& w = t.win;
    const bool vertical = t.cur.orientation == 1;
    ScreenFont f{w.glyph_w, w.glyph_h, w.pitch_x, w.pitch_y, w.bold, w.shadow, vertical};
    const Rect clip = window_rect(e);
    const Rgb colour{uint8_t(v.r), uint8_t(v.g), uint8_t(v.b)};
    const PageLayout layout = lay_out_page(e, page, {vertical ? w.lines : w.columns, true});
    auto cell_x = [&](int32_t line, int32_t halves) {
      return vertical ? w.origin_x + (w.columns - line - 1) * w.pitch_x : w.origin_x + half_cell_offset(halves, w.pitch_x);
    };
    auto cell_y = [&](int32_t line, int32_t halves) {
      return vertical ? w.origin_y + half_cell_offset(halves, w.pitch_y) : w.origin_y + w.pitch_y * line;
    };
    for (const LaidChar& c : layout.chars)
      draw_screen_cell(e, c.ch.b1, c.ch.b2, cell_x(c.line, c.halves), cell_y(c.line, c.halves), f, colour, clip, c.ch.cp);
    ScreenFont rf = f;
    // A ruby size of -1 means half the glyph size.
    rf.w = t.ruby_w == -1 ? w.glyph_w / 2 : t.ruby_w;
    rf.h = t.ruby_h == -1 ? w.glyph_h / 2 : t.ruby_h;
    rf.bold = true;
    // The room is the gap between lines that a ruby can sit in.
    const int32_t room = vertical ? w.pitch_x - w.glyph_w : w.pitch_y - w.glyph_h;
    for (const LaidRuby& r : layout.rubies) {
      // Over the base (vertical: right of it), spread evenly along it, where the lines leave room.
      if ((vertical ? rf.w : rf.h) > room && r.line > 0) continue;
      // `n` is the ruby's width in full cells, rounded up: a width of 3 halves gives 2.
      const int32_t n = int32_t(e.codepage.width(r.text) + 1) / 2, along = vertical ? rf.h : rf.w;
      const int32_t base_px = half_cell_offset(r.base_halves, vertical ? w.pitch_y : w.pitch_x);
      // The slot spreads the ruby over its base but is never smaller than one ruby glyph. For
      // example, base_px 96, n 2 and along 12 give slot 48 and start 0 + 18 = 18.
      const int32_t slot = std::max(n > 0 ? base_px / n : along, along);
      const int32_t start = (base_px - n * slot) / 2 + (slot - along) / 2;
      int32_t x = cell_x(r.line, r.halves), y = cell_y(r.line, r.halves);
      // Vertical ruby sits right of the base; horizontal ruby sits one ruby height above it.
      if (vertical) x += w.glyph_w, y += start;
      else x += start, y -= rf.h;
      for (size_t p = 0; p < r.text.size();) {
        const TextChar ch = text_char_at(e.codepage, r.text, p);
        p += ch.length;
        draw_screen_cell(e, ch.b1, ch.b2, x, y, rf, colour, clip, ch.cp);
        (vertical ? y : x) += slot;
      }
    }
  }

  Rect up_rect() const {
    const Surface& s = v.buttons[kUpOff];
    // The buttons sit at the window's top-right and bottom-right corners, sized from the "off"
    // pictures.
    return {t.win.right - s.cell_width(), t.win.top, t.win.right, t.win.top + s.height};
  }
  Rect down_rect() const {
    const Surface& s = v.buttons[kDownOff];
    return {t.win.right - s.cell_width(), t.win.bottom - s.height, t.win.right, t.win.bottom};
  }

  void draw_image_buttons() {
    Surface& d = e.graphics.display;
    // Restoring the kept pixels first means a changed hover look, or a button that is now hidden,
    // leaves no trace.
    up_area.put_back(d);
    down_area.put_back(d);
    if (older_exists()) {
      const Surface& s = v.buttons[hover == Hover::Older ? kUpOn : kUpOff];
      Rect r = up_rect();
      draw_surface(s, d, nullptr, r.left, r.top, e.app.screen_w, e.app.screen_h);
    }
    if (newer_exists()) {
      const Surface& s = v.buttons[hover == Hover::Newer ? kDownOn : kDownOff];
      Rect r = down_rect();
      draw_surface(s, d, nullptr, r.left, r.top, e.app.screen_w, e.app.screen_h);
    }
    present_window_rect(e);
    present_area(e, up_area.x, up_area.y, up_area.w, up_area.h);
    present_area(e, down_area.x, down_area.y, down_area.w, down_area.h);
  }

  void set_sprite(int32_t n, bool visible, bool hot) {
    if (n < 0 || n >= int32_t(e.graphics.sprites.size())) return;
    Sprite& sp = e.graphics.sprites[size_t(n)];
    if (!sp.defined()) return;
    // The area is marked both before and after the change, so the old look and the new one are
    // redrawn.
    add_sprite_area(e, n);
    sp.visible = visible ? 1 : 0;
    // Cell 1 is the hover look, used only when the sprite has more than one cell.
    if (sp.surface.cell_count > 1) sp.surface.current_cell = hot ? 1 : 0;
    add_sprite_area(e, n);
  }

  void update_sprites() {
    set_sprite(v.up_sprite, older_exists(), hover == Hover::Older);
    set_sprite(v.down_sprite, newer_exists(), hover == Hover::Newer);
  }

  // Step 3 and 4: compose, show, draw the page and its buttons.
  void show_page() {
    std::string page = lookback_page(e, k);
    // Only on the first showing, when the window was already up and the erase mode is not 0.
    if (first && t.window_shown && t.erase_mode != 0) hide_text_window(e);
    t.window_visible = true;
    if (v.sprite_mode) update_sprites();
    Rect r = window_rect(e);
    // The dirty area is widened by two pixels on the right and bottom, but kept inside the screen.
    r.right = std::min(r.right + 2, e.app.screen_w - 1);
    r.bottom = std::min(r.bottom + 2, e.app.screen_h - 1);
    add_dirty(e, r);
    Rect shown = dirty_rect(e);
    compose(e, &shown);
    if (first) {
      const EffectDef& fx = e.graphics.window_effect;
      // The first page uses the window effect; later pages use effect 1 with no duration.
      display(e, fx.type, fx.duration, fx.image, &shown);
    } else {
      display(e, 1, 0, "", &shown);
    }
    t.window_shown = true;
    first = false;
    draw_text(page);
    // In sprite mode the sprites were already set, so no pixels are kept and no image buttons are
    // drawn.
    if (v.sprite_mode) {
      present_window_rect(e);
      return;
    }
    const Surface& d = e.graphics.display;
    Rect u = up_rect(), dn = down_rect();
    // The kept areas are taken after the text is drawn, so text under a button comes back when the
    // button is cleared. The inclusive rectangle gets +1 in each size.
    up_area.keep(d, u.left, u.top, u.right - u.left + 1, u.bottom - u.top + 1);
    down_area.keep(d, dn.left, dn.top, dn.right - dn.left + 1, dn.bottom - dn.top + 1);
    draw_image_buttons();
  }

  bool over_sprite(int32_t n, int32_t x, int32_t y) const {
    if (n < 0 || n >= int32_t(e.graphics.sprites.size())) return false;
    const Sprite& sp = e.graphics.sprites[size_t(n)];
    if (!sp.defined() || sp.surface.empty()) return false;
    // The edges count as inside here.
    return x >= sp.x && x <= sp.x + sp.surface.cell_width() && y >= sp.y && y <= sp.y + sp.surface.height;
  }

  Hover hover_at(int32_t x, int32_t y) const {
    if (v.sprite_mode) {
      if (older_exists() && over_sprite(v.up_sprite, x, y)) return Hover::Older;
      if (newer_exists() && over_sprite(v.down_sprite, x, y)) return Hover::Newer;
      return Hover::None;
    }
    // Open rectangles at the window's right corners.
    Rect u = up_rect(), d = down_rect();
    // The strict tests leave the border pixels outside the buttons.
    if (older_exists() && x > u.left && x < u.right && y > u.top && y < u.bottom) return Hover::Older;
    if (newer_exists() && x > d.left && x < d.right && y > d.top && y < d.bottom) return Hover::Newer;
    return Hover::None;
  }

  void refresh_hover(int32_t x, int32_t y) {
    Hover h = hover_at(x, y);
    if (h == hover) return;
    hover = h;
    if (v.sprite_mode) {
      update_sprites();
      // Sprites belong to the composed scene, so in sprite mode the whole page is drawn again.
      show_page_again();
    } else {
      draw_image_buttons();
    }
  }

  void show_page_again() { show_page(); }

  // Moves one page; false when there is no page that way.
  bool turn(bool older) {
    if (older ? !older_exists() : !newer_exists()) return false;
    k += older ? 1 : -1;
    // The page voice plays on every successful turn.
    play_menu_voice(e, v.page_voice);
    // The hover is cleared because `settle` looks at the pointer again for the new page.
    hover = Hover::None;
    show_page();
    settle();
    return true;
  }

  // After a page is shown: releases and characters sent meanwhile are dropped, and the pointer is
  // looked at afresh, so a button the pointer is still over shows its hover look on the new page.
  void settle() {
    input->drop_pending();
    input->look_at_pointer();
  }

  int32_t run() {
    // Remembered so that `leave` knows whether to erase the window with its effect.
    const bool window_was_shown = t.window_shown;
    v.active = true;
    show_page();
    // Up and Page Up turn to older pages, Down and Page Down to newer ones.
    ModalSetup setup;
    setup.right_click_cancels = setup.escape_cancels = true;
    setup.steps = kModalVertical | kModalPages;
    input.emplace(e, setup);
    input->look_at_pointer();
    int32_t result = 1;
    while (true) {
      // Quit is checked both before and after waiting, so the viewer returns 0 without acting on
      // the event.
      if (e.app.quit) {
        result = 0;
        break;
      }
      const ModalEvent ev = input->next();
      if (e.app.quit) {
        result = 0;
        break;
      }
      // Up and Page Up go to older pages; wheel up does the same below.
      if (ev.kind == ModalEventKind::Step) turn(ev.step == ModalStep::Up || ev.step == ModalStep::PageUp);
      if (ev.kind == ModalEventKind::Move) refresh_hover(ev.x, ev.y);
      if (ev.kind == ModalEventKind::Wheel) turn(ev.delta > 0);
      if (ev.kind == ModalEventKind::Click) {
        Hover h = hover_at(ev.x, ev.y);
        // A click away from the buttons leaves the viewer. `hover_at` only reports a button when a
        // page exists that way.
        if (h == Hover::None) break;
        turn(h == Hover::Older);
      }
      if (ev.kind == ModalEventKind::Cancel) break;
    }
    leave(window_was_shown);
    return result;
  }

  void leave(bool window_was_shown) {
    up_area = KeptArea{};
    down_area = KeptArea{};
    v.active = false;
    const EffectDef& fx = e.graphics.window_effect;
    // A window that was up before and has a non-zero erase mode is first erased with the window
    // effect, then shown again below.
    if (window_was_shown && t.erase_mode != 0) {
      t.window_visible = false;
      add_dirty_all(e);
      compose(e, nullptr);
      display(e, fx.type, fx.duration, fx.image, nullptr);
    }
    t.window_visible = true;
    if (v.sprite_mode) {
      set_sprite(v.up_sprite, false, false);
      set_sprite(v.down_sprite, false, false);
    }
    add_dirty_all(e);
    compose(e, nullptr);
    display(e, fx.type, fx.duration, fx.image, nullptr);
    t.window_shown = true;
    // Clearing the clicks keeps the closing click from reaching the game.
    input_clear_clicks(e.app.input);
  }
};

}  // namespace

int32_t run_lookback(Engine& e) {
  // With an empty log, the viewer plays the refuse voice and returns 0 without opening.
  if (e.text.lookback.pages.empty()) {
    play_menu_voice(e, menu_look(e).refuse_voice);
    return 0;
  }
  Viewer viewer(e);
  return viewer.run();
}

void lookback_load_default_buttons(Engine& e) {
  LookbackViewState& v = e.menus.lookback;
  // The flag is also set by `lookbackbutton`, so pictures set by the script are not replaced by
  // these defaults.
  if (v.buttons_loaded) return;
  v.buttons_loaded = true;
  const char* names[4] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
  for (int i = 0; i < 4; ++i) load_image(e, v.buttons[size_t(i)], names[i], MissingImage::Blank);
}

}  // namespace kv
