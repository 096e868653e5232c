// The display routine: carries the compose surface to the display surface and the window with a
// transition effect, paced by the platform clock; and the shaking and zooming commands.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/screen.h"

namespace kv {

struct Engine;

// Shows the area (inclusive; nullptr = the whole screen) with effect `type` over `ms` milliseconds;
// `image` is the mask of types 15 and 18 or the library/options of type 99.
void display(Engine& e, int32_t type, int32_t ms, const std::string& image, const Rect* area);

// Composes the dirty rectangle and shows it with the effect: the tail of every scene command.
void show_with_effect(Engine& e, int32_t type, int32_t ms, const std::string& image);
// Reads an effect argument (number [, duration [, image]]) and shows the dirty rectangle with it. An
// effect number without a duration names a defined effect. `leading_comma`: the argument starts
// with a comma (after the command's own arguments).
void read_effect_argument(Engine& e, bool leading_comma);

// Shaking and zooming of the display surface.
void quake(Engine& e, int32_t amplitude, int32_t ms);
void quake_axis(Engine& e, bool horizontal, int32_t n, int32_t ms);
void flushout(Engine& e, int32_t ms);

// Effect definitions back to their defaults (0 and 1 defined, the rest undefined).
void reset_effects(Engine& e);

}  // namespace kv
