/*
 * Draws the player's marks (SKIP or AUTO, a timed note, the click-wait triangle) over the window
 * without touching the game's picture. items_now rebuilds the mark list from the engine state on
 * each call, and key_of turns it into a string. overlay_update redraws only when that key differs
 * from shown_key: it first presents the previously shown rectangles straight from the game's
 * window picture, then copies each new mark's rectangle into the private frame, draws the mark
 * there and presents it. The shown rectangles and key kept in OverlayState are the state these
 * calls share. overlay_redraw_over puts the marks back after the game presents over them.
 */
#include "player/overlay.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/engine.h"
#include "app/pump.h"
#include "graphics/surface_ops.h"
#include "text/font.h"

namespace kv {
namespace {

constexpr uint32_t kNoteMs = 2000;
constexpr int32_t kCell = 16;  // glyph cell of the marks' text
constexpr int32_t kPad = 4;

struct Item {
  std::array<int32_t, 4> rect;  // x, y, w, h
  std::string text;             // UTF-8; empty: the wait mark (a triangle)
};

// Text cells: two ASCII characters share a cell, any other character takes one.
std::vector<std::u32string> cells_of(const std::string& utf8) {
  std::vector<std::u32string> cells;
  for (size_t i = 0; i < utf8.size();) {
    const DecodedChar d = decode_utf8_at(utf8, i);
    const char32_t c = d.cp;
    i += d.length;
    // An ASCII character joins the previous cell only when that cell holds exactly one ASCII
    // character, so "SKIP" gives the cells "SK" and "IP", and "A漢B" gives three cells.
    if (c < 0x80 && !cells.empty() && cells.back().size() == 1 && cells.back()[0] < 0x80) cells.back().push_back(c);
    else cells.push_back(std::u32string(1, c));
  }
  return cells;
}

std::vector<Item> items_now(Engine& e) {
  const OverlayState& o = e.player.overlay;
  const int32_t sw = e.app.screen_w, sh = e.app.screen_h;
  std::vector<Item> items;
  const InputState& in = e.app.input;
  auto box = [&](const std::string& text, bool right) {
    // For "SKIP" this is 2 cells × 16 + 2 × 4 = 40 wide and 16 + 8 = 24 high.
    int32_t w = int32_t(cells_of(text).size()) * kCell + 2 * kPad, h = kCell + 2 * kPad;
    // A right-hand box ends 4 pixels from the edge: on a 640-wide screen, SKIP starts at x = 596.
    int32_t x = right ? sw - w - kPad : kPad;
    items.push_back({{std::max(0, x), kPad, std::min(w, sw), std::min(h, sh)}, text});
  };
  // SKIP takes precedence over AUTO, so at most one corner mark is shown.
  bool skipping = in.skip_mode || (e.player.wait != PlayerWait::None && skip_key(e));
  if (skipping) box("SKIP", true);
  else if (in.auto_mode) box("AUTO", true);
  // The note's expiry is checked on every call, so the periodic overlay_update takes it away once
  // note_until has passed.
  if (!o.note.empty() && e.platform.now_ms() < o.note_until) box(o.note, false);
  if (o.wait_mark) {
    // The mark is clamped so that its 16×16 cell stays on screen. The std::max keeps clamp's lower
    // bound no greater than its upper bound on a screen smaller than one cell.
    int32_t x = std::clamp(o.wait_x, 0, std::max(0, sw - kCell)), y = std::clamp(o.wait_y, 0, std::max(0, sh - kCell));
    items.push_back({{x, y, kCell, kCell}, ""});
  }
  return items;
}

// Only positions and texts go into the key. Two lists that agree on these give the same key, and
// overlay_update then leaves the screen alone.
std::string key_of(const std::vector<Item>& items) {
  std::string k;
  for (const Item& it : items)
    k += std::to_string(it.rect[0]) + "," + std::to_string(it.rect[1]) + ":" + it.text + ";";
  return k;
}

// Darkens the box to half and draws white text (or the wait triangle) over it.
void draw_item(Engine& e, Surface& f, const Item& it) {
  const auto [x0, y0, w, h] = it.rect;
  // Bytes are walked three per pixel, which assumes the 24-bit frame that present_item checks for.
  // Each byte is halved.
  for (int32_t y = y0; y < y0 + h && y < f.height; ++y) {
    uint8_t* row = f.row(y);
    for (int32_t x = x0 * 3; x < (x0 + w) * 3 && x < f.width * 3; ++x) row[x] = uint8_t(row[x] / 2);
  }
  auto put = [&](int32_t x, int32_t y, uint8_t cov) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height || cov == 0) return;
    uint8_t* p = f.row(y) + size_t(x) * 3;
    // Blends toward white by coverage: at coverage 255 the result is 255, and coverage 128 over a
    // byte of 100 gives 100 + 155 × 128 / 255 = 177.
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] + (255 - p[c]) * cov / 255);
  };
  if (it.text.empty()) {
    // A triangle pointing down: the page goes on after a click.
    for (int32_t r = 0; r < kCell / 2; ++r)
      for (int32_t c = r; c < kCell - r; ++c) put(x0 + c, y0 + kCell / 4 + r, 255);
    return;
  }
  int32_t cx = x0 + kPad;
  for (const std::u32string& cell : cells_of(it.text)) {
    GlyphRequest req;
    req.face = e.text.default_face;
    req.w = req.h = kCell;
    // An ASCII cell is requested as one or two bytes (b2 is 0 when alone). Any other character
    // goes as a wide code point.
    if (cell[0] < 0x80) {
      req.b1 = uint8_t(cell[0]);
      req.b2 = cell.size() > 1 ? uint8_t(cell[1]) : 0;
    } else {
      req.wide = cell[0];
    }
    const uint8_t* cov = fonts(e).coverage(req);
    for (int32_t y = 0; y < kCell; ++y)
      for (int32_t x = 0; x < kCell; ++x) put(cx + x, y0 + kPad + y, cov[size_t(y) * kCell + size_t(x)]);
    cx += kCell;
  }
}

bool overlaps(const std::array<int32_t, 4>& r, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The rectangles are half-open, so areas that only touch at an edge do not overlap.
  return r[0] < x + w && x < r[0] + r[2] && r[1] < y + h && y < r[1] + r[3];
}

// Shows `r` of the window's picture as the game left it (taking a mark away).
void present_plain(Engine& e, const std::array<int32_t, 4>& r) {
  const Surface& pic = e.graphics.window;
  if (pic.empty()) return;
  e.platform.present(pic.view(), r[0], r[1], r[2], r[3]);
}

void present_item(Engine& e, const Item& it) {
  const Surface& pic = e.graphics.window;
  Surface& f = e.player.overlay.frame;
  if (pic.empty() || pic.bits != 24) return;
  // The frame is re-created whenever the window picture's size changes.
  if (f.width != pic.width || f.height != pic.height) f.create_blank(pic.width, pic.height);
  const auto& r = it.rect;
  // The game's current pixels are copied in first, so the mark is drawn over what the window shows
  // now, not over leftover frame contents.
  copy_rect(pic, r[0], r[1], f, r[0], r[1], r[2], r[3]);
  draw_item(e, f, it);
  e.platform.present(f.view(), r[0], r[1], r[2], r[3]);
}

}  // namespace

void overlay_note(Engine& e, const std::string& utf8) {
  OverlayState& o = e.player.overlay;
  o.note = utf8;
  o.note_until = e.platform.now_ms() + kNoteMs;
  // The notice is only drawn at once in windowed runs. Otherwise only the state is stored.
  if (e.player.overlay_on) overlay_update(e);
}

void overlay_wait_mark(Engine& e, bool on, int32_t x, int32_t y) {
  OverlayState& o = e.player.overlay;
  o.wait_mark = on;
  o.wait_x = x;
  o.wait_y = y;
  if (e.player.overlay_on) overlay_update(e);
}

void overlay_update(Engine& e) {
  OverlayState& o = e.player.overlay;
  // When the indicators are turned off while marks are still shown, items comes out empty. The
  // marks' rectangles are then restored once, and later calls return here.
  if (!e.player.settings.indicators && o.shown.empty()) return;
  std::vector<Item> items = e.player.settings.indicators ? items_now(e) : std::vector<Item>{};
  std::string key = key_of(items);
  if (key == o.shown_key) return;
  // Old rectangles are restored before the new marks are drawn, so a mark that moved or vanished
  // leaves no trace.
  for (const auto& r : o.shown) present_plain(e, r);
  o.shown.clear();
  for (const Item& it : items) {
    present_item(e, it);
    o.shown.push_back(it.rect);
  }
  o.shown_key = std::move(key);
}

void overlay_redraw_over(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h) {
  OverlayState& o = e.player.overlay;
  // Marks are rebuilt from the current state rather than from the shown list. Only those the
  // game's present overlapped are drawn again.
  if (o.shown.empty()) return;
  for (const Item& it : items_now(e))
    if (overlaps(it.rect, x, y, w, h)) present_item(e, it);
}

}  // namespace kv
