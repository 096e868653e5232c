// What the window draws over the game picture for the player: a mark in the top-right corner while
// skip or automatic mode is on, a wait mark at a click wait the game draws no cursor for, and short
// notes ("Saved"). They are drawn into a copy of what the window shows and presented from it, so the
// game's own pictures (its surfaces, its save screenshots) never hold them.
#pragma once
#include <cstdint>
#include <string>

namespace kv {

struct Engine;

// Shows a note (UTF-8) in the top-left corner for two seconds.
void overlay_note(Engine& e, const std::string& utf8);
// A click wait without a cursor of the game's begins (on) or ends (off) at (x, y).
void overlay_wait_mark(Engine& e, bool on, int32_t x, int32_t y);
// Draws the marks again when what they show changed.
void overlay_update(Engine& e);
// The window showed an area of the game picture: the marks it covered are drawn again.
void overlay_redraw_over(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace kv
