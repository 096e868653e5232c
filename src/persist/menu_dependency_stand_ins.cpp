// Stand-in for the menu-mode selection until its owner's version is merged: a plain menu-mode
// selection over the menu look.
#include <algorithm>

#include "app/engine.h"
#include "app/pump.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "persist/menu_dependencies.h"
#include "persist/menu_look.h"
#include "persist/screen_text.h"
#include "text/text_window.h"

namespace kv {

// Draws the composed scene tinted with the menu window colour and lists the options centred on
// screen. It highlights the option under the pointer and returns the index of a clicked one; a
// right click, Escape or quitting returns -1.
int32_t run_selection_menu(Engine& e, const std::vector<std::string>& options) {
  if (options.empty()) return -1;
  const MenuLook look = menu_look(e);
  TextState& t = e.text;
  const bool visible = t.window_visible;
  // The text window is hidden only for this compose, so the backdrop lacks it; its flag is
  // restored right after.
  t.window_visible = false;
  compose(e, nullptr);
  t.window_visible = visible;
  Surface& d = e.graphics.display;
  d.pixels = e.graphics.compose.pixels;
  const Rgb tint = rgb_of(look.window_colour);
  for (int32_t y = 0; y < d.height; ++y) tint_pixels(d.row(y), d.width, tint.b, tint.g, tint.r);
  size_t longest = 0;
  for (const auto& o : options) longest = std::max(longest, o.size());
  const int32_t W = e.app.screen_w, H = e.app.screen_h, n = int32_t(options.size()), h = n / 2;
  // Example: a screen 640 wide, glyph width 26 and a longest option of 10 bytes give 320 - 260/4 =
  // 255.
  const int32_t left = W / 2 - look.font.w * int32_t(longest) / 4, p = look.font.pitch_y;
  // Rows are centred on n/2: with 3 options, H 480 and pitch 28, the tops are 212, 240 and 268.
  auto top = [&](int32_t k) { return H / 2 - (h - k) * p; };
  // Each row is first copied back from this untouched backdrop before its text is drawn, so an old
  // highlight leaves no trace.
  const Surface backdrop = d;
  auto draw = [&](int32_t k, bool hot) {
    for (int32_t y = std::max(top(k), 0); y < std::min(top(k) + p, d.height); ++y)
      std::copy(backdrop.row(y), backdrop.row(y) + size_t(d.width) * 3, d.row(y));
    draw_screen_string(e, options[size_t(k)], left, top(k), look.font, hot ? look.highlight : look.normal,
                       screen_rect(e));
  };
  for (int32_t k = 0; k < n; ++k) draw(k, false);
  present_display(e);
  InputState& in = e.app.input;
  // Pending button-ups and clicks are dropped so the click that opened the menu is not read as a
  // choice.
  e.platform.queue().remove_all(platform::MsgId::LButtonUp);
  in.left_click = in.right_click = false;
  int32_t highlight = -1;
  auto at = [&](int32_t x, int32_t y) {
    for (int32_t k = 0; k < n; ++k)
      if (x >= left && x < W - left && y >= top(k) && y < top(k) + p) return k;
    return -1;
  };
  while (!e.app.quit) {
    bool handled = pump_or_idle(e);
    if (handled && in.last_msg_id == int32_t(platform::MsgId::MouseMove)) {
      int32_t k = at(in.last_param, in.pointer_y);
      if (k != highlight) {
        if (highlight >= 0) draw(highlight, false);
        if (k >= 0) draw(k, true);
        highlight = k;
        present_display(e);
      }
    }
    if (in.left_click) {
      in.left_click = false;
      int32_t k = at(in.click_x, in.click_y);
      if (k >= 0) {
        draw(k, false);
        present_display(e);
        return k;
      }
    }
    if (in.right_click || key_held(e, platform::Key::Escape)) {
      while (key_held(e, platform::Key::Escape) && !e.app.quit) pump_or_idle(e);
      in.right_click = false;
      return -1;
    }
  }
  return -1;
}


}  // namespace kv
