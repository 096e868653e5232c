// Sections: pacing; the window picture; stripe, wipe and scroll effects; pixel effects (cross-fade,
// masks, mosaic); display(); the effect argument; quakes and the zoom flash.
#include "graphics/effects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "app/pump.h"
#include "archive/library_cache.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/effect_frames.h"
#include "graphics/image_loader.h"
#include "graphics/surface_ops.h"
#include "plugin/plugin.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

// ---- Pacing: a step that lasts at least t takes its start time before it draws; after drawing and
// handling waiting window messages it sleeps for the rest of t. No script command runs meanwhile.

void pump_waiting(Engine& e) {
  for (int i = 0; i < 64 && pump_once(e); ++i) {
  }
}

void finish_step(Engine& e, uint32_t start, int64_t t) {
  pump_waiting(e);
  const int64_t elapsed = int64_t(e.platform.now_ms() - start);
  if (elapsed < t) e.platform.sleep_ms(uint32_t(t - elapsed));
}

bool skipping(Engine& e) { return e.app.input.skip_mode || skip_key(e) != 0; }

void present(Engine& e, const Surface& s, const Rect& a) { show_on_window(e, s, a); }

Rect whole(const Engine& e) { return {0, 0, e.app.screen_w - 1, e.app.screen_h - 1}; }

// ---- Stripes (2-5): step k copies every 16th column or row of the area.

void stripes(Engine& e, const Rect& a, bool columns, bool backwards, int64_t d) {
  GraphicsState& g = e.graphics;
  for (int i = 0; i < 16; ++i) {
    const int k = backwards ? 15 - i : i;
    const uint32_t start = e.platform.now_ms();
    if (columns) {
      for (int32_t x = a.left + k; x <= a.right; x += 16) copy_rect(g.compose, x, a.top, g.display, x, a.top, 1, a.bottom - a.top + 1);
    } else {
      for (int32_t y = a.top + k; y <= a.bottom; y += 16) copy_rect(g.compose, a.left, y, g.display, a.left, y, a.right - a.left + 1, 1);
    }
    present(e, g.display, a);
    finish_step(e, start, d / 16);
  }
}

// Staggered wipes (6-9): step s copies the 24 lines s - 23j that lie inside the area.
void wipe(Engine& e, const Rect& a, bool columns, bool backwards, int64_t d) {
  GraphicsState& g = e.graphics;
  const int64_t w = e.app.screen_w, h = e.app.screen_h;
  const int64_t last = columns ? w * 1170 / 640 - 1 : h * 1010 / 480 - 1;
  const int64_t t = columns ? d * w / 30720 : d * h / 20160;
  const int64_t steps = last / 24 + 1;
  for (int64_t i = 0; i < steps; ++i) {
    const int64_t s = backwards ? last - 24 * i : 24 * i;
    const uint32_t start = e.platform.now_ms();
    for (int j = 0; j < 24; ++j) {
      const int64_t line = s - 23 * j;
      if (columns && line >= a.left && line <= a.right)
        copy_rect(g.compose, int32_t(line), a.top, g.display, int32_t(line), a.top, 1, a.bottom - a.top + 1);
      if (!columns && line >= a.top && line <= a.bottom)
        copy_rect(g.compose, a.left, int32_t(line), g.display, a.left, int32_t(line), a.right - a.left + 1, 1);
    }
    present(e, g.display, a);
    finish_step(e, start, t);
  }
}

// Scrolls (11-14) over the whole screen: the window picture moves and new lines come in at one edge.
void scroll(Engine& e, int type, int64_t d) {
  GraphicsState& g = e.graphics;
  const int32_t w = e.app.screen_w, h = e.app.screen_h;
  Surface win = g.display;
  const Rect all = whole(e);
  auto step = [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t cw, int32_t ch, int32_t tx, int32_t ty, int64_t t) {
    const uint32_t start = e.platform.now_ms();
    copy_rect(win, 0, 0, win, dx, dy, w, h);
    copy_rect(g.compose, sx, sy, win, tx, ty, cw, ch);
    present(e, win, all);
    finish_step(e, start, t);
  };
  if (type == 11)
    for (int32_t x = w - 8; x >= 0; x -= 8) step(8, 0, x, 0, 8, h, 0, 0, d * w / 51200);
  if (type == 12)
    for (int32_t x = 0; x < w - 7; x += 8) step(-8, 0, x, 0, 8, h, w - 8, 0, d * w / 51200);
  if (type == 13)
    for (int32_t y = h - 6; y >= 0; y -= 6) step(0, 6, 0, y, w, 6, 0, 0, d * h / 38400);
  if (type == 14)
    for (int32_t y = 0; y <= h - 6; y += 6) step(0, -6, 0, y, w, 6, 0, h - 6, d * h / 38400);
}

// ---- Pixel effects.

// The pixel effects draw levels 1 … last. A frame's level follows the time since the effect began,
// level = 1 + elapsed * scale / d, so the effect lasts d however long drawing a frame takes; when the
// frames are quicker than the levels, it sleeps until the next level is due. After the last level it
// waits for the rest of d, so the whole effect takes d (or one frame more when a frame is slow).
class EffectClock {
 public:
  EffectClock(Engine& e, int64_t d, int64_t scale, int32_t last)
      : e_(e), begin_(e.platform.now_ms()), d_(d), scale_(scale), last_(last) {}

  // The level of the next frame after `shown` was drawn, or 0 when the effect is over.
  int32_t next(int32_t shown) {
    pump_waiting(e_);
    if (shown >= last_ || d_ <= 0) {
      finish_step(e_, begin_, d_);
      return 0;
    }
    // A frame drawn now would be seen at the window's next refresh: wait for it and draw the level
    // due then, so no frame is drawn that is never seen (headless, a frame is seen at once).
    const uint32_t shown_at = e_.platform.next_frame_ms();
    const uint32_t now_ms = e_.platform.now_ms();
    if (shown_at > now_ms) e_.platform.sleep_ms(std::min<uint32_t>(shown_at - now_ms, 50));
    int64_t level = 1 + elapsed() * scale_ / d_;
    if (level <= shown) {
      // Level shown + 1 is due once elapsed * scale >= shown * d.
      const int64_t due = (int64_t(shown) * d_ + scale_ - 1) / scale_;
      const int64_t now = elapsed();
      if (due > now) e_.platform.sleep_ms(uint32_t(due - now));
      level = shown + 1;
    }
    return int32_t(std::min<int64_t>(level, last_));
  }

 private:
  int64_t elapsed() const { return int64_t(e_.platform.now_ms() - begin_); }
  Engine& e_;
  uint32_t begin_;
  int64_t d_, scale_;
  int32_t last_;
};

void crossfade(Engine& e, const Rect& a, int64_t d) {
  GraphicsState& g = e.graphics;
  Surface& out = g.work;
  out.pixels = g.display.pixels;
  EffectClock clock(e, d, 256, 255);
  for (int32_t level = 1, frame = 0; level > 0; level = clock.next(level), ++frame) {
    crossfade_frame(out, g.compose, g.display, a, uint8_t(level), frame % 2 == 0 ? 1 : 0);
    present(e, out, a);
  }
}

// Tiles the first cell of the mask picture over the whole work surface.
void load_mask(Engine& e, const std::string& image) {
  GraphicsState& g = e.graphics;
  Surface mask;
  load_image(e, mask, image);
  mask.trans_mode = kTransCopy;
  const int32_t cw = mask.cell_width(), ch = mask.height;
  if (mask.empty() || mask.bits != 24 || cw < 1 || ch < 1) {
    g.work.fill_all(0);
    return;
  }
  for (int32_t y = 0; y < g.work.height; y += ch)
    for (int32_t x = 0; x < g.work.width; x += cw) copy_rect(mask, 0, 0, g.work, x, y, cw, ch);
}

void hard_mask(Engine& e, const Rect& a, int64_t d, const std::string& image) {
  GraphicsState& g = e.graphics;
  load_mask(e, image);
  EffectClock clock(e, d, 256, 255);
  for (int32_t k = 1; k > 0; k = clock.next(k)) {
    hard_mask_frame(g.display, g.compose, g.work, a, k);
    present(e, g.display, a);
  }
}

void soft_mask(Engine& e, const Rect& a, int64_t d, const std::string& image) {
  GraphicsState& g = e.graphics;
  load_mask(e, image);
  const Surface old = g.display;
  std::vector<uint8_t> done(size_t(g.display.width) * size_t(g.display.height), 0);
  EffectClock clock(e, d, 512, 511);
  for (int32_t k = 1; k > 0; k = clock.next(k)) {
    soft_mask_frame(g.display, g.compose, old, g.work, done, a, k);
    present(e, g.display, a);
  }
}

void mosaic(Engine& e, bool out_going, int64_t d) {
  GraphicsState& g = e.graphics;
  const bool narrow = e.app.screen_w < 640;
  std::vector<int32_t> sizes = {5, 10, 20, 40, 80, 160};
  if (narrow) sizes.pop_back();
  if (!out_going) std::reverse(sizes.begin(), sizes.end());
  const int64_t t = narrow ? d / 5 : d / 10;
  const Surface old = out_going ? g.display : Surface{};
  for (int32_t b : sizes) {
    const uint32_t start = e.platform.now_ms();
    mosaic_frame(g.display, out_going ? old : g.compose, b);
    present(e, g.display, whole(e));
    finish_step(e, start, t);
  }
}

void hold(Engine& e, int64_t d) {
  for (int i = 0; i < 10; ++i) {
    const uint32_t start = e.platform.now_ms();
    present_display(e);
    finish_step(e, start, d / 10);
  }
}

// An effect library that cannot be loaded here (missing, or a Windows .dll) is replaced by the
// plain cross-fade of the same duration, with a note once per library; a library that loads but
// offers no usable Effect stays an error.
// Whether anyone sees an effect's frames between its first and its last: not in an unattended
// headless run without scripted input (no screenshot can be taken), where drawing them took most of
// the run's time.
bool frames_watched(const Engine& e) {
  return !(e.options.headless && e.options.autoplay && e.options.input_file.empty());
}

bool effect_library_missing(Engine& e, const std::string& image) {
  const std::string library = split_library_spec(e, image).library;
  const CachedLibrary* lib = cached_library(e, library);
  if (lib && lib->handle) return false;
  if (e.graphics.missing_effect_libraries.insert(library).second)
    std::fprintf(stderr, "kalvoret: effect library %s cannot be loaded; a cross-fade stands in for it\n",
                 e.codepage.to_utf8(library).c_str());
  return true;
}

void plugin_effect(Engine& e, const std::string& image, const Rect* area, int64_t d) {
  GraphicsState& g = e.graphics;
  Rect a = area ? *area : whole(e);
  a.left = std::max(0, a.left);
  a.top = std::max(0, a.top);
  a.right = std::min(a.right, e.app.screen_w - 1);
  a.bottom = std::min(a.bottom, e.app.screen_h - 1);
  if (g.effect_speed == 1) d /= 2;
  if (skipping(e) && !g.effect_cut) d /= 8;
  const auto [library, options] = split_library_spec(e, image);
  const int32_t box[4] = {a.left, a.top, a.right, a.bottom};
  // Unwatched, the effect takes its time and ends on its last picture, as the built-in ones do.
  const bool watched = frames_watched(e);
  const bool ran = watched ? plugin_run_effect(e, library, options, box, int32_t(d)) : plugin_has_effect(e, library);
  if (!ran) script_error(e, "エラー", "エフェクトに指定したDLLが不正です");
  if (!watched) finish_step(e, e.platform.now_ms(), d);
  if (!a.empty()) {
    copy_rect(g.compose, a.left, a.top, g.display, a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1);
    present(e, g.display, a);
  }
  g.dirty = {};
  e.platform.sleep_ms(uint32_t(std::max(0, g.effect_blank_ms)));
}

bool known_type(int32_t t) { return (t >= 1 && t <= 18) || t == 90 || t == 99; }

}  // namespace

void display(Engine& e, int32_t type, int32_t ms, const std::string& image, const Rect* area) {
  GraphicsState& g = e.graphics;
  int64_t d = std::max(0, ms);
  if (type == 99 && g.effect_speed != 2 && !(skipping(e) && g.effect_cut)) {
    if (!effect_library_missing(e, image)) {
      plugin_effect(e, image, area, d);
      return;
    }
    type = 10;
  }
  if (type == -1) script_error(e, "エラー", "未定義のエフェクトを使いました");
  if (type == 0) return;
  if (!known_type(type)) script_error(e, "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。");

  Rect a = area ? *area : whole(e);
  g.dirty = {};
  a.left = std::max(0, a.left);
  a.top = std::max(0, a.top);
  a.right = std::min(a.right, e.app.screen_w - 1);
  a.bottom = std::min(a.bottom, e.app.screen_h - 1);

  if (g.effect_speed == 1) d /= 2;
  if (g.effect_speed == 2) type = 1;
  if ((type == 15 || type == 18) && image.empty())
    script_error(e, "エラー", "エフェクトの三番目の画像指定がありません。");
  if (skipping(e)) {
    if (g.effect_cut) type = 1;
    else d /= 8;
  }
  if (a.empty() || g.display.empty() || g.compose.empty()) return;

  // When nobody looks at the frames in between, the effect takes its time and ends on its last
  // picture without drawing them (the mosaics and the hold end on their own pictures).
  const bool skip_frames = !frames_watched(e) && type != 16 && type != 17 && type != 90;
  if (skip_frames) finish_step(e, e.platform.now_ms(), d);
  switch (skip_frames ? 1 : type) {
    case 2: case 3: case 4: case 5: stripes(e, a, type <= 3, type == 3 || type == 5, d); break;
    case 6: case 7: case 8: case 9: wipe(e, a, type <= 7, type == 7 || type == 9, d); break;
    case 10: crossfade(e, a, d); break;
    case 11: case 12: case 13: case 14: scroll(e, type, d); break;
    case 15: hard_mask(e, a, d, image); break;
    case 16: mosaic(e, true, d); break;
    case 17: mosaic(e, false, d); a = whole(e); break;
    case 18: soft_mask(e, a, d, image); break;
    case 90: hold(e, d); break;
    default: break;
  }

  if (type == 16 || type == 90) {
    if (type == 16) e.platform.sleep_ms(uint32_t(std::max(0, g.effect_blank_ms)));
    add_dirty_all(e);
    if (type == 90) e.platform.sleep_ms(uint32_t(std::max(0, g.effect_blank_ms)));
    return;
  }
  copy_rect(g.compose, a.left, a.top, g.display, a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1);
  present(e, g.display, a);
  pump_waiting(e);
  if (type != 1) e.platform.sleep_ms(uint32_t(std::max(0, g.effect_blank_ms)));
}

void show_with_effect(Engine& e, int32_t type, int32_t ms, const std::string& image) {
  if (type == 0) return;
  Rect r = dirty_rect(e);
  compose(e, &r);
  display(e, type, ms, image, &r);
}

void read_effect_argument(Engine& e, bool leading_comma) {
  if (leading_comma) read_comma(e);
  const int32_t n = read_number(e);
  if (read_optional_comma(e)) {
    const int32_t ms = read_number(e);
    std::string image;
    if (read_optional_comma(e)) image = read_string(e);
    show_with_effect(e, n, ms, image);
    return;
  }
  const EffectDef def = n >= 0 && n < kEffectCount ? e.graphics.effects[size_t(n)] : EffectDef{};
  show_with_effect(e, def.type, def.duration, def.image);
}

void reset_effects(Engine& e) {
  GraphicsState& g = e.graphics;
  g.effects.fill(EffectDef{});
  g.effects[0].type = 0;
  g.effects[1].type = 1;
}

// ---- Shaking and zooming: the display surface is shown shifted; uncovered strips are black.

namespace {

void show_shifted(Engine& e, Surface& frame, int32_t dx, int32_t dy) {
  frame.fill_all(0);
  copy_rect(e.graphics.display, 0, 0, frame, dx, dy, frame.width, frame.height);
  present(e, frame, whole(e));
}

// Unwatched (see frames_watched), a shake of `d` ms takes its time and the picture stays as it is:
// true when it was done so.
bool shake_unwatched(Engine& e, int64_t d) {
  if (frames_watched(e)) return false;
  finish_step(e, e.platform.now_ms(), d);
  present_display(e);
  return true;
}

}  // namespace

void quake(Engine& e, int32_t amplitude, int32_t ms) {
  if (shake_unwatched(e, int64_t(std::max(0, ms / 100)) * 100)) return;
  Surface frame = e.graphics.display;
  for (int32_t i = 0; i < ms / 100; ++i) {
    const uint32_t start = e.platform.now_ms();
    const int32_t dx = amplitude * (int32_t(e.random() % 7) - 3);
    const int32_t dy = amplitude * (int32_t(e.random() % 7) - 3);
    show_shifted(e, frame, dx, dy);
    pump_waiting(e);
    while (e.platform.now_ms() - start < 100) e.platform.sleep_ms(1);
  }
  present_display(e);
}

void quake_axis(Engine& e, bool horizontal, int32_t n, int32_t ms) {
  if (n <= 0) return;
  const int64_t f = int64_t(ms) / (16 * int64_t(n));
  // The shake's frames: 4 * ceil(amp / s) per cycle, and amp / s is 4 in every cycle.
  if (shake_unwatched(e, f * 16 * int64_t(n))) return;
  Surface frame = e.graphics.display;
  auto show = [&](int32_t off) {
    const uint32_t start = e.platform.now_ms();
    show_shifted(e, frame, horizontal ? off : 0, horizontal ? 0 : off);
    finish_step(e, start, f);
  };
  for (int32_t c = n; c >= 1; --c) {
    const int32_t amp = (horizontal ? 16 : 12) * c, s = (horizontal ? 4 : 3) * c;
    for (int32_t x = 0; x < amp; x += s) show(x);
    for (int32_t x = amp; x >= s; x -= s) show(x);
    for (int32_t x = 0; x > -amp; x -= s) show(x);
    for (int32_t x = -amp; x <= -s; x += s) show(x);
  }
  present_display(e);
}

void flushout(Engine& e, int32_t ms) {
  GraphicsState& g = e.graphics;
  const int32_t w = e.app.screen_w, h = e.app.screen_h;
  if (g.window.width == w && g.window.height == h) g.work.pixels = g.window.pixels;
  for (int32_t i = 4; i <= 31; ++i) {
    const uint32_t start = e.platform.now_ms();
    stretch_rect(g.display, w / 2 - (3 * w / 2) / i, h / 2 - (3 * h / 2) / i, 3 * w / i, 3 * h / i, g.work, 0, 0,
                 g.work.width, g.work.height);
    const int add = 8 * i;
    for (uint8_t& v : g.work.pixels) v = uint8_t(std::min(255, v + add));
    const int32_t saved_alpha = g.work.alpha, saved_mode = g.work.trans_mode;
    g.work.alpha = 64;
    g.work.trans_mode = kTransCopy;
    draw_surface(g.work, g.compose, nullptr, 0, 0, w, h);
    g.work.alpha = saved_alpha;
    g.work.trans_mode = saved_mode;
    present(e, g.compose, whole(e));
    finish_step(e, start, ms / 27);
  }
  for (Surface* s : {&g.display, &g.compose, &g.background}) s->fill_all(0xFFFFFF);
  present(e, g.compose, whole(e));
}

}  // namespace kv
