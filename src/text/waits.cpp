// The click wait with its animated cursors, the timed wait, `spwait` and the traps.
#include "text/waits.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "graphics/blend.h"
#include "graphics/scene.h"
#include "graphics/surface_ops.h"
#include "persist/global_files.h"
#include "player/lookback.h"
#include "player/rmenu.h"
#include "script/arrays.h"
#include "player/player.h"
#include "script/loader.h"
#include "sound/sound.h"
#include "text/glyph.h"
#include "text/text_window.h"

namespace kv {

namespace {

using platform::MsgId;

// The screen area under a wait cursor, kept so the cursor can be taken off again.
struct SavedArea {
  KeptArea kept;
  bool dirty = false;  // a cursor was drawn over the area

  void save(const Surface& s, int32_t ax, int32_t ay, int32_t aw, int32_t ah) { kept.keep(s, ax, ay, aw, ah); }
  void restore(Engine& e) {
    if (!dirty || kept.empty()) return;
    dirty = false;
    kept.put_back(e.graphics.display);
    present_area(e, kept.x, kept.y, kept.w, kept.h);
  }
};

// One step of a cursor's cell animation; returns false when nothing is to be drawn.
bool step_cursor(Surface& c) {
  int32_t last = c.cell_count - 1;
  if (c.anim_mode == kAnimOnce && c.current_cell >= last) return false;
  int32_t next = c.current_cell + c.anim_direction;
  if (next > last || next < 0) {
    if (c.anim_mode == kAnimPingPong) {
      c.anim_direction = -c.anim_direction;
      next = c.current_cell + c.anim_direction;
    } else if (c.anim_mode == kAnimOnce) {
      next = last;
    } else {
      next = 0;
    }
  }
  c.current_cell = std::clamp(next, 0, last);
  return true;
}

int64_t auto_mode_time(const TextState& t) {
  return t.auto_time >= 0 ? t.auto_time : int64_t(t.last_line_chars) * -int64_t(t.auto_time);
}

}  // namespace

bool click_wait(Engine& e, WaitKind kind, int32_t cx, int32_t cy) {
  TextState& t = e.text;
  const InputState& in = e.app.input;
  t.wait_interrupted = false;
  // A wait a right-click routine interrupted earlier is behind the script now: the routine's `return`
  // must not bring it back (the routine may have jumped away, or its text waited since).
  e.script.rclick_interrupted = ScriptState::InterruptedWait::None;
  PlayerWaitScope player_wait(e, PlayerWait::Click,
                              kind == WaitKind::None || !t.cursors[kind == WaitKind::Page ? 1 : 0].image.empty(), cx, cy);
  // Messages already queued belong before the wait; the releases and characters among them are not
  // taken as its click. With `autoclick` the clock alone ends the wait: the player's clicks stay recorded for the traps.
  // The `click` wait (no cursor) reads neither the right-click menu nor the lookback.
  const bool autoclick = t.autoclick_ms != 0;
  const bool menus = kind != WaitKind::None && !autoclick;
  ModalSetup setup;
  setup.start = ModalStart::HandleQueuedThenDrop;
  setup.takes_clicks = !autoclick;
  setup.right_click_cancels = setup.escape_cancels = menus;
  ModalInput input(e, setup);
  input_clear_clicks(e.app.input);
  if (!autoclick && (skip_key(e) || in.skip_mode)) return false;

  Surface* cursor = kind == WaitKind::None ? nullptr : &t.cursors[kind == WaitKind::Page ? 1 : 0].image;
  SavedArea area;
  auto save_area = [&] {
    if (cursor && !cursor->empty()) area.save(e.graphics.display, cx, cy, cursor->cell_width() + 1, cursor->height + 1);
  };
  save_area();
  t.wait_kind = kind;

  uint32_t t0 = e.platform.now_ms();
  uint32_t last_step = 0;
  bool first_step = true, globals_saved = false, interrupted = false;
  while (!e.app.reset_request) {
    uint32_t now = e.platform.now_ms();
    if (!globals_saved && now - t0 >= 1000) {
      globals_saved = true;
      save_global_files(e);
    }
    if (in.auto_mode && int64_t(now - t0) >= auto_mode_time(t) && !sound_voice_playing(e))
      break;
    if (autoclick && int64_t(now - t0) >= t.autoclick_ms) break;
    const ModalEvent ev = input.next();
    if (player_wait_step(e)) {
      interrupted = t.wait_interrupted = true;
      break;
    }
    if (!autoclick) {
      if (ev.kind == ModalEventKind::Click) break;
      if (skip_key(e) || in.skip_mode) break;
    }
    if (menus) {
      if (ev.kind == ModalEventKind::Cancel) {
        area.restore(e);
        if (right_click_action(e)) {
          interrupted = t.wait_interrupted = true;
          break;
        }
        save_area();
        first_step = true;
      }
      if (ev.kind == ModalEventKind::Wheel && ev.delta > 0) run_lookback(e);
    }
    animation_tick(e);
    if (cursor && cursor->cell_count > 1 && (first_step || int64_t(now - last_step) > cursor->cell_interval)) {
      bool draw = first_step || step_cursor(*cursor);
      first_step = false;
      last_step = now;
      if (draw) {
        area.restore(e);
        // The cursor's own transparency mode and alpha, as a sprite is drawn.
        draw_surface(*cursor, e.graphics.display, nullptr, cx, cy, e.app.screen_w, e.app.screen_h);
        area.dirty = true;
        present_area(e, area.kept.x, area.kept.y, area.kept.w, area.kept.h);
      }
    }
  }
  if (e.app.reset_request) interrupted = true;
  if (!interrupted && !in.skip_mode) {
    const std::string& voice = kind == WaitKind::Page ? t.page_voice : t.click_voice;
    if (!voice.empty()) sound_play_wait_voice(e, voice);
  }
  if (!interrupted) area.restore(e);
  t.wait_kind = WaitKind::None;
  return interrupted;
}

void timed_wait(Engine& e, int32_t ms, bool skippable) {
  const InputState& in = e.app.input;
  // The wait only watches: a click that ends it stays recorded for the traps.
  ModalSetup setup;
  setup.pace = ModalPace::Pause;
  setup.takes_clicks = false;
  ModalInput input(e, setup);
  uint32_t start = e.platform.now_ms();
  bool enter_seen = false;
  while (int64_t(e.platform.now_ms() - start) < int64_t(ms)) {
    if (e.app.reset_request) return;
    const ModalEvent ev = input.next();
    if (input.handled() && skippable && (ev.kind == ModalEventKind::Click || skip_key(e))) return;
    // Enter ends every timed wait, once it is released.
    if (key_held(e, platform::Key::Enter)) enter_seen = true;
    else if (enter_seen) return;
    if (skippable && in.skip_mode) return;
    animation_tick(e);
  }
}

void sprite_wait(Engine& e, int32_t sprite) {
  Surface* s = sprite_surface(e, sprite);
  // A sprite that cannot reach an end cell (one cell, no animation, per-cell or endless times) is
  // not waited for: the wait would never end.
  if (!s || s->empty() || s->cell_count <= 1 || s->anim_mode == kAnimNone || s->cell_interval <= 0 ||
      s->cell_interval >= kCellNeverAdvances)
    return;
  // Each phase is bounded by the time the animation needs to get there, plus a margin.
  uint32_t limit = uint32_t(std::min<int64_t>(int64_t(s->cell_interval) * (s->cell_count + 2) + 100, 600000));
  auto wait_until = [&](auto done) {
    uint32_t start = e.platform.now_ms();
    while (!done() && e.platform.now_ms() - start < limit && !e.app.reset_request) timed_wait(e, 1, false);
  };
  if (s->anim_mode != kAnimOnce) wait_until([&] { return s->current_cell != 0; });
  int32_t end_cell = s->anim_mode == kAnimPingPong ? 0 : s->cell_count - 1;
  wait_until([&] { return s->current_cell == end_cell; });
  int32_t interval = s->cell_interval;
  if (s->anim_mode == kAnimOnce) {
    timed_wait(e, interval, false);
    return;
  }
  s->cell_interval = 99999;
  timed_wait(e, interval, false);
  // Unless the sprite got a new picture meanwhile, its animation goes on from a fresh step time.
  if (s->cell_interval == 99999) {
    s->cell_interval = interval;
    s->anim_start_ms = 0;
  }
}

namespace {

void fire(Engine& e, TrapState& state, std::string& label) {
  if (state == TrapState::FiredWhileStopped) return;
  input_clear_clicks(e.app.input);
  if (state == TrapState::Stopped) {
    state = TrapState::FiredWhileStopped;
    return;
  }
  std::string target = std::move(label);
  label.clear();
  jump_to_label(e, target);
}

}  // namespace

void update_traps_armed(Engine& e) {
  const TextState& t = e.text;
  e.script.traps_armed = !t.trap_label.empty() || (t.timer_trap && !t.timer_trap_label.empty());
}

void check_traps(Engine& e) {
  TextState& t = e.text;
  const InputState& in = e.app.input;
  if (t.timer_trap) {
    if (!t.timer_trap_label.empty() && int32_t(e.platform.now_ms() - t.timer_trap_deadline) >= 0)
      fire(e, t.timer_trap_state, t.timer_trap_label);
  } else if (!t.trap_label.empty()) {
    bool hit = false;
    if (t.trap_mode != TrapMode::Right && e.platform.queue().remove_first(MsgId::LButtonUp)) {
      hit = true;
    } else {
      switch (t.trap_mode) {
        case TrapMode::Left: hit = in.left_click; break;
        case TrapMode::LeftRight: hit = in.left_click || in.right_click; break;
        case TrapMode::LeftSkip: hit = in.left_click || in.skip_mode; break;
        case TrapMode::LeftRightSkip: hit = in.left_click || in.right_click || in.skip_mode; break;
        case TrapMode::Right: hit = in.right_click; break;
      }
    }
    if (hit) fire(e, t.trap_state, t.trap_label);
  }
  update_traps_armed(e);
}

void trap_click_release(Engine& e, bool right) {
  if (!e.text.lr_value_target) return;
  const TextState::ClickValueTarget target = *e.text.lr_value_target;
  e.text.lr_value_target.reset();
  const int32_t value = right ? -1 : 1;
  if (target.var >= 0) {
    e.vars.num[size_t(target.var)] = value;
  } else if (ArrayVar* a = find_array(e, target.array); a && target.offset < a->data.size()) {
    // The array may have gone with a load or a new game; then the value has nowhere to go.
    a->data[target.offset] = value;
  }
}

}  // namespace kv
