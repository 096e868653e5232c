// The player's keys and what they do inside the game's waits.
#include "player/player.h"

#include <utility>

#include "engine/engine.h"
#include "player/rmenu.h"
#include "player/overlay.h"
#include "player/player_settings.h"
#include "player/quick_save.h"
#include "player/rollback.h"
#include "player/speech.h"

namespace kv {
namespace {

using platform::Key;
using platform::MsgId;

// A button wait after `getfunction` reads F1 … F12 itself.
bool game_takes_function_keys(const Engine& e) {
  return e.player.wait == PlayerWait::Button && e.text.btn.keys.function;
}

// Loading a game and hiding the window happen inside the click waits and selections, which can end
// cleanly after them; a button wait hands its result to the script, so it takes none of them.
bool can_request(const Engine& e) { return e.player.wait == PlayerWait::Click || e.player.wait == PlayerWait::Selection; }
// Rolling back works in the button waits too: after the load the wait ends without a result, so the
// command stores nothing into the loaded game.
bool can_roll_back(const Engine& e) { return can_request(e) || e.player.wait == PlayerWait::Button; }

bool player_key(Engine& e, Key k) {
  PlayerState& p = e.player;
  const PlayerSettings& s = p.settings;
  if (k >= Key::F1 && k <= Key::F12 && game_takes_function_keys(e)) return false;
  if (k == Key::F5 && s.quick_save) {
    quick_save(e);
    return true;
  }
  if (k == Key::F9 && s.quick_save) {
    if (can_request(e)) p.request = PlayerRequest::QuickLoad;
    return true;
  }
  if (k == Key::F12 && s.screenshot) {
    take_player_screenshot(e);
    return true;
  }
  if (k == Key::Backspace && s.rollback) {
    if (can_roll_back(e)) p.request = e.platform.key_down(Key::Shift) ? PlayerRequest::Forward : PlayerRequest::Rollback;
    return true;
  }
  return false;
}

}  // namespace

void player_engine_created(Engine& e) {
  PlayerState& p = e.player;
  p.settings = default_player_settings();
  if (e.platform.capabilities().window) {
    load_player_settings(p.settings, player_settings_path());
    p.overlay_on = true;
  }
  e.platform.set_pad_map(p.settings.gamepad ? p.settings.pad : decltype(p.settings.pad){});
}

bool player_message(Engine& e, const platform::Message& m) {
  PlayerState& p = e.player;
  switch (m.id) {
    case MsgId::KeyDown: return player_key(e, Key(m.wparam));
    case MsgId::Command:
      if (m.wparam == kSpeechCommand) return speech_toggle(e), true;
      if (m.wparam == platform::kPadRollbackCommand) {
        if (p.settings.rollback && can_roll_back(e)) p.request = PlayerRequest::Rollback;
        return true;
      }
      if (m.wparam == platform::kHideWindowCommand) {
        if (p.settings.hide_window && can_request(e)) p.request = PlayerRequest::HideWindow;
        return true;
      }
      return false;
    case MsgId::LButtonUp:
    case MsgId::RButtonUp:
      // A click cuts the speech; the click itself is the game's.
      speech_stop(e);
      return false;
    case MsgId::Char:
      // Letters are the player's only inside the game's waits, never while the edit field is open.
      if (!can_request(e) || e.platform.text_field_open()) return false;
      if ((m.wparam == 'h' || m.wparam == 'H') && p.settings.hide_window) {
        p.request = PlayerRequest::HideWindow;
        return true;
      }
      if (m.wparam == 'v' || m.wparam == 'V') {
        speech_toggle(e);
        return true;
      }
      return false;
    default: return false;
  }
}

PlayerWaitScope::PlayerWaitScope(Engine& e, PlayerWait kind, bool game_cursor, int32_t wait_x, int32_t wait_y)
    : e_(e), outer_(e.player.wait) {
  e.player.wait = kind;
  rollback_note_page(e);
  if (kind == PlayerWait::Click && !game_cursor) overlay_wait_mark(e, true, wait_x, wait_y);
  if (kind == PlayerWait::Click) speak_page(e);
}

PlayerWaitScope::~PlayerWaitScope() {
  if (e_.player.wait == PlayerWait::Click) overlay_wait_mark(e_, false, 0, 0);
  e_.player.wait = outer_;
  // A request the wait did not carry out is forgotten with it.
  e_.player.request = PlayerRequest::None;
}

bool player_wait_step(Engine& e) {
  switch (std::exchange(e.player.request, PlayerRequest::None)) {
    case PlayerRequest::None: return false;
    case PlayerRequest::QuickLoad: return quick_load(e);
    case PlayerRequest::Rollback: return rollback_step(e, -1);
    case PlayerRequest::Forward: return rollback_step(e, 1);
    case PlayerRequest::HideWindow:
      if (e.text.window_shown) window_erase(e);
      return false;
  }
  return false;
}

void player_after_present(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (e.player.overlay_on) overlay_redraw_over(e, x, y, w, h);
}

void player_tick(Engine& e) {
  if (e.player.overlay_on) overlay_update(e);
  speech_tick(e);
}

void player_option_highlighted(Engine& e, std::string_view text) { speak(e, text); }

}  // namespace kv
