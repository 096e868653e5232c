// Bars and numbers: overlays composed on top of every screen.
#pragma once
#include "graphics/screen.h"

namespace kv {

struct Engine;

// Draws every bar and number in use that meets the area (inclusive) into the compose surface.
void draw_overlays(Engine& e, const Rect& area);

}  // namespace kv
