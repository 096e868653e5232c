#include "graphics/screen.h"

#include "app/engine.h"

namespace kv {

void create_screen_surfaces(Engine& e) {
  GraphicsState& g = e.graphics;
  for (Surface* s : {&g.display, &g.compose, &g.background, &g.work}) {
    s->reset();
    s->create_blank(e.app.screen_w, e.app.screen_h, 24);
  }
}

void present_display(Engine& e) {
  const Surface& d = e.graphics.display;
  if (d.empty()) return;
  e.platform.present(d.view(), 0, 0, d.width, d.height);
}

void paint_black(Engine& e) {
  GraphicsState& g = e.graphics;
  g.display.fill_all(0);
  present_display(e);
  g.compose.fill_all(0);
  g.background.fill_all(0);
}

}  // namespace kv

namespace kv {

// Placeholders until the compositor lands: the whole screen is shown as it is.
void add_dirty(Engine&, const Rect&) {}
void add_dirty_all(Engine&) {}
void show_dirty(Engine& e) { present_display(e); }

}  // namespace kv
