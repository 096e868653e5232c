// The waits every part of the engine uses: the click wait with its cursors, the timed wait, the
// automatic modes, and the traps the run loop tests.
#pragma once
#include <cstdint>

#include "graphics/scene.h"
#include "text/text_state.h"

namespace kv {

struct Engine;

// Waits for the player to advance. With a wait kind the kind's cursor is drawn at (cx, cy). Returns
// true when the right-click menu's routine, a reset or a load interrupted the wait.
bool click_wait(Engine& e, WaitKind kind, int32_t cx = 0, int32_t cy = 0);
// Waits `ms` milliseconds; Enter pressed and released ends it early, and with `skippable` also a
// click, the skip key or skip mode.
void timed_wait(Engine& e, int32_t ms, bool skippable);

// Waits for a sprite's cell animation to reach its end cell; never waits for one that cannot.
void sprite_wait(Engine& e, int32_t sprite);

// Traps, tested by the run loop before each element while one is armed.
void check_traps(Engine& e);
// A button release seen by the window procedure: an armed lr_trap_value target takes the first one.
void trap_click_release(Engine& e, bool right);
// Keeps the run loop's trap flag in step with the trap settings.
void update_traps_armed(Engine& e);

}  // namespace kv
