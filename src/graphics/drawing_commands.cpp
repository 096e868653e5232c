// Direct drawing on the display surface (bypassing composition), the bar and number overlays and
// the screen-wide colour filters.
#include <algorithm>

#include "engine/engine.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/scene.h"
#include "graphics/surface_ops.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/buttons.h"
#include "text/glyph.h"

namespace kv {
namespace {

// The first number has no leading comma; every later one needs one.
std::vector<int32_t> read_numbers(Engine& e, int count) {
  std::vector<int32_t> v(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    if (i) read_comma(e);
    v[size_t(i)] = read_number(e);
  }
  return v;
}

// Stores the clamped cell of a sprite and returns the clamped alpha.
Sprite& prepare_sprite(Engine& e, int32_t n, int32_t cell) {
  Sprite& sp = sprite_at(e, n);
  // The clamp keeps the cell within 0..cell_count-1, and a cell_count of 0 or less gives cell 0.
  // The clamped value stays on the sprite after the draw.
  sp.surface.current_cell = std::clamp(cell, 0, std::max(0, sp.surface.cell_count - 1));
  return sp;
}

void mark_box(Engine& e, int32_t x, int32_t y, int32_t r, int32_t b) { add_dirty(e, {x, y, r, b}); }

}  // namespace

// Works on the display surface directly, so nothing else is recomposed.
void cmd_drawclear(Engine& e) { e.graphics.display.fill_all(0); }

void cmd_drawfill(Engine& e) {
  const auto v = read_numbers(e, 3);
  // The three numbers are packed low byte first, v[0] in bits 0..7, each masked to one byte.
  e.graphics.display.fill_all(uint32_t(v[0] & 0xFF) | uint32_t(v[1] & 0xFF) << 8 | uint32_t(v[2] & 0xFF) << 16);
}

void cmd_drawbg(Engine& e) {
  GraphicsState& g = e.graphics;
  copy_rect(g.background, 0, 0, g.display, 0, 0, g.display.width, g.display.height);
}

void cmd_drawbg2(Engine& e) {
  // Arguments are x, y, scale x, scale y and rotation. The mode, cell and alpha set on the
  // background stay set after the draw.
  const auto v = read_numbers(e, 5);
  Surface& bg = e.graphics.background;
  bg.trans_mode = kTransCopy;
  bg.cell_count = 1;
  bg.current_cell = 0;
  bg.alpha = 255;
  draw_scaled(bg, e.graphics.display, v[0], v[1], v[2], v[3], v[4], false);
}

void cmd_drawsp(Engine& e) {
  const auto v = read_numbers(e, 5);
  Sprite& sp = prepare_sprite(e, v[0], v[1]);
  // Unlike drawsp2 and drawsp3, the new alpha is kept on the sprite after drawing.
  sp.surface.alpha = std::clamp(v[2], 0, 255);
  draw_surface(sp.surface, e.graphics.display, nullptr, v[3], v[4], e.app.screen_w, e.app.screen_h);
}

void cmd_drawsp2(Engine& e) {
  const auto v = read_numbers(e, 8);
  Sprite& sp = prepare_sprite(e, v[0], v[1]);
  // Alpha is saved and restored, so the given value applies only to this draw.
  const int32_t saved = sp.surface.alpha;
  sp.surface.alpha = std::clamp(v[2], 0, 255);
  draw_scaled(sp.surface, e.graphics.display, v[3], v[4], v[5], v[6], v[7], false);
  sp.surface.alpha = saved;
}

void cmd_drawsp3(Engine& e) {
  const auto v = read_numbers(e, 9);
  Sprite& sp = prepare_sprite(e, v[0], v[1]);
  const int32_t saved = sp.surface.alpha;
  sp.surface.alpha = std::clamp(v[2], 0, 255);
  // The four values after x and y are the matrix entries, in thousandths.
  draw_matrix(sp.surface, e.graphics.display, v[3], v[4], v[5], v[6], v[7], v[8]);
  sp.surface.alpha = saved;
}

void cmd_drawtext(Engine& e) {
  Surface& dst = e.graphics.display;
  compose_window(e, dst, Rect{0, 0, dst.width - 1, dst.height - 1});
}

void cmd_draw(Engine& e) { present_display(e); }

void cmd_ofscpy(Engine& e) {
  GraphicsState& g = e.graphics;
  copy_rect(g.window, 0, 0, g.display, 0, 0, g.display.width, g.display.height);
}
void cmd_ofscopy(Engine& e) { cmd_ofscpy(e); }

void cmd_bgcopy(Engine& e) {
  GraphicsState& g = e.graphics;
  // The window goes to the display, then the display to the background. The background name
  // becomes "*bgcpy" and the surface's own name is cleared.
  cmd_ofscpy(e);
  copy_rect(g.display, 0, 0, g.background, 0, 0, g.background.width, g.background.height);
  g.background_name = "*bgcpy";
  g.background.name.clear();
}
void cmd_bgcpy(Engine& e) { cmd_bgcopy(e); }

// Stretches part of the button image onto the window.
void cmd_blt(Engine& e) {
  const auto v = read_numbers(e, 6);
  int32_t sw = v[2], sh = v[3];
  // The source width and height are optional and default to the destination size v[2], v[3].
  if (read_optional_comma(e)) {
    sw = read_number(e);
    read_comma(e);
    sh = read_number(e);
  }
  button_image_blt(e, v[0], v[1], v[2], v[3], v[4], v[5], sw, sh);
}

void cmd_bar(Engine& e) {
  const auto v = read_numbers(e, 7);
  read_comma(e);
  const uint32_t colour = read_colorref(e);
  if (v[0] < 0 || v[0] >= kOverlayCount) script_error(e, "エラー", "bar番号が範囲外です。(0～99)");
  Bar& b = e.graphics.bars[size_t(v[0])];
  // An occupied bar (x != -1) marks its old box dirty first, so the area it leaves is redrawn too.
  if (b.x != -1) mark_box(e, b.x, b.y, b.x + b.w, b.y + b.h);
  // Field order: four numbers from v[2] to v[5], then v[1], v[6] and the colour.
  b = {v[2], v[3], v[4], v[5], v[1], v[6], colour};
  mark_box(e, b.x, b.y, b.x + b.w, b.y + b.h);
}

void cmd_barclear(Engine& e) {
  // An x of -1 marks an unused entry; no area is marked dirty here.
  for (Bar& b : e.graphics.bars) b.x = -1;
}

void cmd_prnum(Engine& e) {
  const auto v = read_numbers(e, 6);
  read_comma(e);
  const uint32_t colour = read_colorref(e);
  if (v[0] < 0 || v[0] >= kOverlayCount) script_error(e, "エラー", "prnum番号が範囲外です。(0～99)");
  NumberOverlay& n = e.graphics.numbers[size_t(v[0])];
  // The dirty box of a number overlay is three times w wide.
  if (n.x != -1) mark_box(e, n.x, n.y, n.x + 3 * n.w, n.y + n.h);
  n = {v[2], v[3], v[4], v[5], v[1], colour};
  mark_box(e, n.x, n.y, n.x + 3 * n.w, n.y + n.h);
}

void cmd_prnumclear(Engine& e) {
  for (NumberOverlay& n : e.graphics.numbers) n.x = -1;
}

void cmd_monocro(Engine& e) {
  GraphicsState& g = e.graphics;
  const char c = skip_blanks(e);
  if (c == '#') {
    const uint32_t colour = read_colorref(e);
    g.monochrome = true;
    // The low byte of the colour value becomes tint_r and the third byte tint_b.
    g.tint_r = uint8_t(colour);
    g.tint_g = uint8_t(colour >> 8);
    g.tint_b = uint8_t(colour >> 16);
  } else {
    const int32_t start = e.script.pos;
    if (read_token(e) != "off") {
      // The read position is put back before reporting, so the error points at the unexpected
      // token.
      e.script.pos = start;
      script_error(e, "構文エラー",
                   "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
    }
    g.monochrome = false;
  }
  add_dirty_all(e);
}

void cmd_nega(Engine& e) {
  // Any value is stored as given; only 1 and 2 select a filter in composition.
  e.graphics.negative = read_number(e);
  add_dirty_all(e);
}

}  // namespace kv
