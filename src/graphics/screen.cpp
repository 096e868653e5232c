/*
 * Creates the screen-sized surfaces and brings pixels to the window. Changes collect in one dirty
 * rectangle through add_dirty, and show_dirty composes only that rectangle and displays it.
 * show_on_window copies an inclusive area into the window surface, presents it, and then calls the
 * movie and player hooks for the same area; present_display passes it the whole display surface.
 */
#include "graphics/screen.h"

#include <algorithm>

#include "engine/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/surface_ops.h"
#include "player/player.h"
#include "movie/movie.h"

namespace kv {

void create_screen_surfaces(Engine& e) {
  GraphicsState& g = e.graphics;
  // All four are rebuilt at screen size and 24 bits, so the copy routines, which need 24 bits on
  // both sides, accept every one of them.
  for (Surface* s : {&g.display, &g.compose, &g.background, &g.work}) {
    s->reset();
    s->create_blank(e.app.screen_w, e.app.screen_h, 24);
  }
}

void show_on_window(Engine& e, const Surface& s, const Rect& a) {
  if (s.empty() || a.empty()) return;
  Surface& w = e.graphics.window;
  // The window copy is recreated only when the size differs; otherwise its pixels outside the area
  // are kept.
  if (w.width != s.width || w.height != s.height) w.create_blank(s.width, s.height);
  // The area is inclusive, hence the +1: {0, 0, 639, 479} copies 640 by 480 pixels.
  copy_rect(s, a.left, a.top, w, a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1);
  e.platform.present(s.view(), a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1);
  movie_cover(e);
  player_after_present(e, a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1);
}

void present_display(Engine& e) {
  const Surface& d = e.graphics.display;
  show_on_window(e, d, {0, 0, d.width - 1, d.height - 1});
}

void paint_black(Engine& e) {
  GraphicsState& g = e.graphics;
  g.display.fill_all(0);
  present_display(e);
  g.compose.fill_all(0);
  g.background.fill_all(0);
}

// The union grows from the first change after a display; the result always stays on the screen.
void add_dirty(Engine& e, const Rect& r) {
  DirtyRect& d = e.graphics.dirty;
  // An empty rectangle takes the new area as it is; otherwise the bounds widen to cover both.
  if (d.empty()) {
    d = {r.left, r.top, r.right, r.bottom};
  } else {
    d.left = std::min(d.left, r.left);
    d.top = std::min(d.top, r.top);
    d.right = std::max(d.right, r.right);
    d.bottom = std::max(d.bottom, r.bottom);
  }
  // Clipping comes after the union: {-10, 5, 700, 20} on a 640 by 480 screen becomes {0, 5, 639,
  // 20}.
  d.left = std::max(d.left, 0);
  d.top = std::max(d.top, 0);
  d.right = std::min(d.right, e.app.screen_w - 1);
  d.bottom = std::min(d.bottom, e.app.screen_h - 1);
}

void add_dirty_all(Engine& e) { add_dirty(e, {0, 0, e.app.screen_w - 1, e.app.screen_h - 1}); }

Rect dirty_rect(const Engine& e) {
  const DirtyRect& d = e.graphics.dirty;
  return {d.left, d.top, d.right, d.bottom};
}

void show_dirty(Engine& e) {
  Rect r = dirty_rect(e);
  compose(e, &r);
  display(e, 1, 0, "", &r);
}

}  // namespace kv
