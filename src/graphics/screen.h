// The screen surfaces: creation in each re-initialisation pass, and bringing the display surface to
// the window.
#pragma once

namespace kv {

struct Engine;

void create_screen_surfaces(Engine& e);
// Copies the whole display surface to the window.
void present_display(Engine& e);
// Paints the screen black (game start).
void paint_black(Engine& e);

}  // namespace kv
