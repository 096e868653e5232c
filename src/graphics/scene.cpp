// Sections: areas; slot lookups; colours; animation tick; resets.
#include "graphics/scene.h"

#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "plugin/plugin.h"
#include "script/error_report.h"
#include "script/token.h"
#include "script/readers.h"
#include "text/text_window.h"

namespace kv {

// ---- Areas: from the top-left corner to one pixel past the picture on each side.

void add_sprite_area(Engine& e, int n) {
  // A layer sprite marks the whole screen dirty, having no rectangle of its own. Otherwise a
  // sprite at (10, 20) with a 32-wide cell and 16 rows adds {10, 20, 43, 37}.
  const Sprite& s = e.graphics.sprites[size_t(n)];
  if (s.is_layer()) {
    add_dirty_all(e);
    return;
  }
  add_dirty(e, {s.x, s.y, s.x + s.surface.cell_width() + 1, s.y + s.surface.height + 1});
}

// The square is centred on the sprite's position with half-side r, half the scaled diagonal, so it
// holds the picture at any rotation. For a 30 by 40 cell at 100%: a = 30, b = 40, the diagonal is
// 50, r = (50 + 1) / 2 = 25.
void add_scaled_area(Engine& e, int n) {
  const ScaledSprite& s = e.graphics.scaled[size_t(n)];
  const int64_t a = int64_t(s.surface.cell_width()) * s.scale_x / 100;
  const int64_t b = int64_t(s.surface.height) * s.scale_y / 100;
  const int32_t r = int32_t(int64_t(std::sqrt(double(a * a + b * b)) + 1) / 2);
  add_dirty(e, {s.x - r, s.y - r, s.x + r, s.y + r});
}

void add_standing_area(Engine& e, int k) {
  const StandingPicture& p = e.graphics.standing[size_t(k)];
  add_dirty(e, {p.x, p.y, p.x + p.surface.cell_width() + 1, p.y + p.surface.height + 1});
}

// ---- Slot lookups.

Sprite& sprite_at(Engine& e, int32_t n) {
  // The number is not clamped. An out-of-range value is reported through script_error with the 0
  // to 999 range in the message.
  if (n < 0 || n >= kSpriteCount)
    script_error(e, "エラー", "スプライト番号" + std::to_string(n) + "は範囲外です。(0～999)");
  return e.graphics.sprites[size_t(n)];
}

// Out of range returns nullptr rather than reporting, so callers must test the result.
Surface* sprite_surface(Engine& e, int32_t n) {
  if (n < 0 || n >= kSpriteCount) return nullptr;
  return &e.graphics.sprites[size_t(n)].surface;
}

ScaledSprite& scaled_at(Engine& e, int32_t n) {
  if (n < 0 || n >= kScaledSpriteCount)
    script_error(e, "エラー", "スプライト２番号" + std::to_string(n) + "は範囲外です。(0～255)");
  return e.graphics.scaled[size_t(n)];
}

// One letter, in either case, gives 0, 1 or 2. These are the left, centre and right slots, in the
// order reset_scene_defaults fills standing_centre. Anything else is -1.
int standing_letter(const std::string& word) {
  if (word.size() != 1) return -1;
  switch (word[0]) {
    case 'l': case 'L': return 0;
    case 'c': case 'C': return 1;
    case 'r': case 'R': return 2;
    default: return -1;
  }
}

// n is not range-checked here. The sprite is set to alpha mode with its cell frozen, and its area
// is added only when it is shown.
void show_text_sprite(Engine& e, int32_t n, bool visible) {
  Sprite& sp = e.graphics.sprites[size_t(n)];
  sp.surface.trans_mode = kTransAlpha;
  sp.surface.alpha = 255;
  sp.surface.anim_mode = kAnimNone;
  sp.surface.cell_interval = kCellNeverAdvances;
  sp.spec = "bklg";
  sp.visible = visible ? 1 : 0;
  if (sp.visible) add_sprite_area(e, n);
}

void set_sprite_visible(Engine& e, int32_t n, bool visible) {
  if (n < 0 || n >= kSpriteCount) return;
  Sprite& s = e.graphics.sprites[size_t(n)];
  // Undefined sprites and calls that change nothing add no dirty area. Hiding adds it too, so the
  // uncovered pixels get redrawn.
  if (!s.defined() || s.visible == visible) return;
  s.visible = visible;
  add_sprite_area(e, n);
}

void hide_text(Engine& e, bool standing) {
  hide_text_window_for_scene(e, standing);
}

// ---- Colours.

uint32_t read_colorref(Engine& e) {
  // A leading '#' reads a colour literal. Anything else is read as a string and must parse as a
  // colour, or a syntax error is reported.
  if (skip_blanks(e) == '#') return rgb_to_colorref(read_colour(e));
  int32_t rgb = 0;
  if (!parse_colour(read_string(e), &rgb)) script_error(e, "構文エラー", "色指定は#rrggbbです。");
  return rgb_to_colorref(rgb);
}

// ---- Animation tick.

namespace {

// Advances one surface's cell when due; true when the cell changed.
bool advance_cell(Surface& s, uint32_t now) {
  // A surface with fewer than two cells never animates.
  if (s.cell_count <= 1) return false;
  const int32_t cell = std::clamp(s.current_cell, 0, s.cell_count - 1);
  int64_t due = s.cell_interval;
  // An interval of -1 takes the current cell's own duration. A cell with no listed duration counts
  // as 0.
  if (s.cell_interval == -1) due = size_t(cell) < s.cell_durations.size() ? s.cell_durations[size_t(cell)] : 0;
  // Elapsed time is an unsigned difference, so it stays right when the millisecond counter wraps.
  // The strict compare advances only once elapsed exceeds due.
  if (!(due < int64_t(now - s.anim_start_ms))) return false;
  const int32_t old_dir = s.anim_direction;
  int32_t next = s.current_cell + s.anim_direction;
  // Ping-pong with 3 cells, cell 2, direction +1: next is 3, the direction becomes -1 and next is
  // 3 - 2 = 1. Once stays on the last cell and leaves anim_start_ms alone. Any other mode restarts
  // at cell 0.
  if (next >= s.cell_count || next < 0) {
    if (s.anim_mode == kAnimOnce) {
      s.current_cell = s.cell_count - 1;
      return false;
    }
    if (s.anim_mode == kAnimPingPong) {
      s.anim_direction = -old_dir;
      next = next - 2 * old_dir;
    } else {
      next = 0;
    }
  }
  s.current_cell = std::clamp(next, 0, s.cell_count - 1);
  s.anim_start_ms = now;
  return true;
}

}  // namespace

// Visible sprites and defined standing pictures are checked. A layer sprite asks the plugin's
// timer, taking its number from the spec after the first character. The screen is presented once,
// after all changes.
void animation_tick(Engine& e) {
  GraphicsState& g = e.graphics;
  const uint32_t now = e.platform.now_ms();
  bool changed = false;
  for (int n = 0; n < kSpriteCount; ++n) {
    Sprite& s = g.sprites[size_t(n)];
    if (!s.defined() || !s.visible) continue;
    if (s.is_layer()) {
      if (plugin_layer_timer(e, std::atoi(s.spec.c_str() + 1), now)) {
        add_dirty_all(e);
        changed = true;
      }
      continue;
    }
    if (advance_cell(s.surface, now)) {
      add_sprite_area(e, n);
      changed = true;
    }
  }
  for (int k = 0; k < kStandingCount; ++k) {
    StandingPicture& p = g.standing[size_t(k)];
    if (p.defined() && advance_cell(p.surface, now)) {
      add_standing_area(e, k);
      changed = true;
    }
  }
  if (changed) show_with_effect(e, 1, 0, "");
}

// ---- Resets.

void reset_scene_for_game(Engine& e) {
  // Clears specs and positions, the hidden flags, bars, number overlays and the dirty area.
  // hide_from is put above hide_to.
  GraphicsState& g = e.graphics;
  for (Sprite& s : g.sprites) {
    s.spec.clear();
    s.x = s.y = 0;
  }
  for (ScaledSprite& s : g.scaled) {
    s.spec.clear();
    s.x = s.y = 0;
    s.additive = 0;
  }
  for (StandingPicture& p : g.standing) p.spec.clear();
  g.hide_from = 9999;
  g.hide_to = -9999;
  g.human_order.clear();
  g.sprites_hidden = false;
  g.scaled_hidden = false;
  g.background_name = "black";
  for (Bar& b : g.bars) b.x = -1;
  for (NumberOverlay& n : g.numbers) n.x = -1;
  g.dirty = {};
}

// Centres at a quarter, half and three quarters of the screen width, e.g. 160, 320 and 480 for
// 640. The base line is the screen height.
void reset_scene_defaults(Engine& e) {
  GraphicsState& g = e.graphics;
  const int32_t w = e.app.screen_w;
  g.standing_centre = {w / 4, w / 2, 3 * w / 4};
  g.standing_base = e.app.screen_h;
  reset_effects(e);
}

}  // namespace kv
