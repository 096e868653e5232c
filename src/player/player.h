// The player layer's entry points for the window, the pump and the game's waits. The layer never
// changes what a script does: a key or button the game asks for in its button wait stays the game's.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/message.h"
#include "player/player_state.h"

namespace kv {

struct Engine;

// The engine was made: windowed runs read the player's settings (headless runs keep the built-in
// ones, with no marks drawn, so their pictures depend on nothing outside the test).
void player_engine_created(Engine& e);

// The window procedure offers every message first; true when it was the player's (not the game's).
bool player_message(Engine& e, const platform::Message& m);

// A wait of the game: while it runs, the player's keys act inside it. Its start records the page
// for rollback. `wait_x`, `wait_y`: where a click wait's mark goes when the game draws none.
class PlayerWaitScope {
 public:
  PlayerWaitScope(Engine& e, PlayerWait kind, bool game_cursor = true, int32_t wait_x = 0, int32_t wait_y = 0);
  ~PlayerWaitScope();
  PlayerWaitScope(const PlayerWaitScope&) = delete;
  PlayerWaitScope& operator=(const PlayerWaitScope&) = delete;

 private:
  Engine& e_;
  PlayerWait outer_;
};

// Inside a wait's loop: carries out what a player's key asked for. True when a game was loaded
// (quick load, rollback) and the wait must end as after a load from the menu.
bool player_wait_step(Engine& e);

// An option or menu item is highlighted (read aloud when the player turned speech on).
void player_option_highlighted(Engine& e, std::string_view text);

// The window showed an area of the game picture: the player's marks under it are drawn again.
void player_after_present(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h);
// Every pump: the marks follow skip and automatic mode, and a note disappears when its time is up.
void player_tick(Engine& e);

}  // namespace kv
