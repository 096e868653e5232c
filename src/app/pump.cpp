/*
 * Every waiting loop drives the engine through handle_one. It sets the game-key modes, polls the
 * platform, ends the run once the exit deadline passes and advances the movie and player. It then
 * passes at most one queued message to window_proc. The pump variants differ only in when they
 * sleep.
 */
#include "app/pump.h"

#include "engine/engine.h"
#include "app/window_proc.h"
#include "player/player.h"
#include "movie/movie.h"

namespace kv {

namespace {

bool handle_one(Engine& e) {
  e.platform.set_game_keys(e.app.input.getfunction_mode, e.app.ctrlalt);
  e.platform.poll();
  if (e.platform.exit_due()) request_exit(e, 0);
  // A background movie plays on in every wait.
  movie_tick(e);
  player_tick(e);
  platform::Message m;
  if (!e.platform.queue().take(&m)) return false;
  window_proc(e, m);
  return true;
}

}  // namespace

void check_exit_deadline(Engine& e) {
  if (!e.platform.exit_due()) return;
  e.platform.poll();
  request_exit(e, 0);
}

bool pump_with_pause(Engine& e) {
  e.platform.sleep_ms(2);
  return handle_one(e);
}

bool pump_or_idle(Engine& e) {
  if (handle_one(e)) return true;
  e.platform.sleep_ms(5);
  return false;
}

bool pump_once(Engine& e) { return handle_one(e); }

bool key_held(Engine& e, platform::Key k) { return e.platform.key_down(k); }

int skip_key(Engine& e) {
  bool ctrl = e.platform.key_down(platform::Key::Ctrl);
  // In ctrlalt mode both Ctrl and Alt must be held; otherwise Ctrl alone is enough.
  if (e.app.ctrlalt) return ctrl && e.platform.key_down(platform::Key::Alt) ? 0x8000 : 0;
  return ctrl ? 0x8000 : 0;
}

}  // namespace kv
