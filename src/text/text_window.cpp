// The text window: showing, hiding and clearing it, the game-start defaults and the lookback feed.
#include "text/text_window.h"

#include <algorithm>

#include "engine/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "script/error_report.h"
#include "script/token.h"
#include "graphics/screen.h"
#include "text/glyph.h"

namespace kv {

namespace {

// Image specs of the two wait cursors at game start; text_game_start loads them with
// MissingImage::Blank, so a missing file leaves a blank cursor.
constexpr const char* kDefaultCursor0 = ":l/3,160,2;cursor0.bmp";
constexpr const char* kDefaultCursor1 = ":l/3,160,2;cursor1.bmp";
// "、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』" and "（［｛「『" in Shift_JIS.
constexpr const char* kKinsokuStart =
    "\x81\x41\x81\x42\x81\x43\x81\x44\x81\x45\x81\x48\x81\x49\x81\x4A\x81\x4B\x81\x52\x81\x53\x81\x54\x81\x55"
    "\x81\x58\x81\x5B\x81\x6A\x81\x6E\x81\x70\x81\x76\x81\x78";
constexpr const char* kKinsokuEnd = "\x81\x69\x81\x6D\x81\x6F\x81\x75\x81\x77";

}  // namespace

// Each edge is clamped on its own, so the result can be empty when the window lies off screen. For
// example, left 700 on a 640-wide screen gives left 700 > right 639. Game start sets right to
// screen_w, which clamps to screen_w - 1.
Rect window_rect(Engine& e) {
  const TextWindow& w = e.text.win;
  Rect r{std::max(w.left, 0), std::max(w.top, 0), std::min(w.right, e.app.screen_w - 1),
         std::min(w.bottom, e.app.screen_h - 1)};
  return r;
}

// Takes a width and height and turns them into an inclusive rectangle. For example, x = -10 and w
// = 30 give x2 = 20 and x = 0, so the rectangle covers columns 0..19. An empty display or a
// zero-sized area does nothing.
void present_area(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h) {
  const Surface& d = e.graphics.display;
  if (d.empty()) return;
  int32_t x2 = std::min(x + w, d.width), y2 = std::min(y + h, d.height);
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (x2 <= x || y2 <= y) return;
  // Through the window's own path, so its copy of what it shows stays true: the player's marks are
  // taken away, and effects start, from that copy (a wait cursor shown and taken away here would
  // otherwise come back with them).
  show_on_window(e, d, {x, y, x2 - 1, y2 - 1});
}

void present_window_rect(Engine& e) {
  Rect r = window_rect(e);
  // Turns the inclusive rectangle back into a width and height: right - left + 1.
  if (!r.empty()) present_area(e, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

void show_window_rect(Engine& e) {
  Rect r = window_rect(e);
  if (r.empty()) return;
  add_dirty(e, r);
  show_dirty(e);
}

// With whole_screen, everything is recomposed; otherwise only the dirty rectangle is. The window
// effect is then played over that rectangle.
void show_window_with_effect(Engine& e, bool whole_screen) {
  Rect r = window_rect(e);
  if (r.empty()) return;
  add_dirty(e, r);
  // Anything else already waiting in the dirty rectangle is shown along with the window.
  Rect shown = dirty_rect(e);
  compose(e, whole_screen ? nullptr : &shown);
  const EffectDef& fx = e.graphics.window_effect;
  display(e, fx.type, fx.duration, fx.image, &shown);
}

// window_visible is set before the effect so the compositor draws the window into it. window_shown
// is set only afterwards, so later calls return at once.
void ensure_window_shown(Engine& e) {
  TextState& t = e.text;
  if (t.window_shown) return;
  t.window_visible = true;
  show_window_with_effect(e, true);
  t.window_shown = true;
}

// Layers are cleared before the window is reshown, so a shown window comes back with an empty
// page. A hidden window stays hidden.
void new_page(Engine& e) {
  TextState& t = e.text;
  t.cur.column = 0;
  t.cur.line = 0;
  t.cur.half = false;
  t.cur.page_full = false;
  t.buttons.clear();
  t.next_button = t.button_start;
  t.skip_to_page_end = false;
  clear_text_layers(e);
  t.page_face = t.selected_face;
  if (t.window_shown) {
    t.window_visible = true;
    show_window_rect(e);
    t.window_shown = true;
  }
}

// Erase mode 0 keeps the window unless force is set. window_visible goes false before the effect,
// so the compositor leaves the window out of what is shown.
void hide_text_window(Engine& e, bool force) {
  TextState& t = e.text;
  if (!t.window_shown) return;
  if (t.erase_mode == 0 && !force) return;
  t.window_visible = false;
  t.window_shown = false;
  show_window_with_effect(e, false);
  t.window_shown = false;
}

void hide_text_window_for_scene(Engine& e, bool standing) {
  // Erase mode 2 keeps the window through the standing-picture commands.
  if (standing && e.text.erase_mode == 2) return;
  hide_text_window(e);
}

void text_reinit_defaults(Engine& e) {
  TextState& t = e.text;
  t.clickstr.clear();
  t.clickstr_margin = 0;
  t.english = false;
  // The Shift_JIS kinsoku lists are converted by the engine's codepage into its own text form.
  t.kinsoku_start = e.codepage.engine_text(kKinsokuStart);
  t.kinsoku_end = e.codepage.engine_text(kKinsokuEnd);
}

// selected_face is not reset here, so the page face keeps the script's last choice of face.
void text_game_start(Engine& e) {
  TextState& t = e.text;
  t.win = TextWindow{};
  t.win.right = e.app.screen_w;
  t.win.bottom = e.app.screen_h;
  t.cur = TextCursor{};
  t.window_visible = false;
  t.window_shown = false;
  t.text_mode = 1;
  t.erase_mode = 1;
  t.text_hidden = false;
  t.shadow_offset = false;
  t.shadow_dx = t.shadow_dy = 0;
  t.sprite_font = SpriteFont{};
  t.render_type = 0;
  t.window_chips.clear();
  t.page_face = t.selected_face;
  clear_text_layers(e);
  const char* specs[2] = {kDefaultCursor0, kDefaultCursor1};
  for (int i = 0; i < 2; ++i) {
    WaitCursor& c = t.cursors[size_t(i)];
    c.relative = true;
    c.x = c.y = 0;
    c.spec = specs[i];
    load_image(e, c.image, c.spec, MissingImage::Blank);
  }
  t.kinsoku_off = false;
  t.buttons.clear();
  t.next_button = t.button_start;
  t.skip_to_page_end = false;
  t.wait_kind = WaitKind::None;
  // Waits and traps.
  t.trap_label.clear();
  t.timer_trap = false;
  t.timer_trap_label.clear();
  t.lr_value_target.reset();
  e.script.traps_armed = false;
  input_stop_skip_and_auto(e.app.input);
  t.autoclick_ms = 0;
  e.app.menu.autoclick_active = false;
  // Flush empties the feed; recording is switched on only afterwards.
  lookback_flush(e);
  t.lookback.recording = true;
}

// Any append clears committed, so the next commit takes this page. When the page is full, the
// appended text is cut: with 4990 bytes held, 20 appended bytes keep only their first 10.
void lookback_append(Engine& e, std::string_view bytes) {
  LookbackLog& l = e.text.lookback;
  if (!l.recording) return;
  l.committed = false;
  // A page longer than the buffer keeps its beginning; the rest is not recorded.
  size_t room = size_t(kLookbackPageBytes) - std::min(l.current.size(), size_t(kLookbackPageBytes));
  l.current.append(bytes.substr(0, std::min(room, bytes.size())));
}

void lookback_newline(Engine& e) { lookback_append(e, "\n"); }

// committed stops a second commit with no new text in between. An empty page is not pushed, but
// its tag always is. Entries beyond max_pages (at least 1) are dropped oldest first; a 17th page
// with max 16 drops pages[0].
void lookback_commit(Engine& e) {
  LookbackLog& l = e.text.lookback;
  if (!l.recording || l.committed) return;
  l.committed = true;
  if (!l.current.empty()) l.pages.push_back(l.current);
  l.tags.push_back(l.tag);
  l.tag.clear();
  l.tag_pending = false;
  l.current.clear();
  size_t max_pages = size_t(std::max(l.max_pages, 1));
  while (l.pages.size() > max_pages) l.pages.erase(l.pages.begin());
  while (l.tags.size() > max_pages) l.tags.erase(l.tags.begin());
}

void lookback_flush(Engine& e) {
  LookbackLog& l = e.text.lookback;
  l.pages.clear();
  l.tags.clear();
  l.current.clear();
  l.tag.clear();
  l.tag_pending = false;
  l.committed = false;
  // With recording on, this commit finds committed false and pushes one empty tag. With recording
  // off, it does nothing.
  lookback_commit(e);
}

// n = 1 gives pages.back(). With 3 pages, n = 5 clamps k to 3 and gives pages[0].
std::string lookback_page(const Engine& e, int32_t n) {
  const LookbackLog& l = e.text.lookback;
  if (n <= 0) return l.current;
  if (l.pages.empty()) return {};
  size_t k = std::min(size_t(n), l.pages.size());
  return l.pages[l.pages.size() - k];
}

}  // namespace kv
