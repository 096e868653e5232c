// The picture work of the author tools, separate from their commands so it can be checked directly.
#pragma once
#include <string>

#include "graphics/surface.h"

namespace kv {

// A mask-halves picture from a render on black and one on white (an empty `white` counts as pure
// white); `trim` removes fully transparent columns at both sides and rows at the top.
Surface build_alpha_picture(const Surface& black, const Surface& white, bool trim);
// The text of "out.txt": the histogram of horizontal differences of each colour plane.
std::string difference_histogram(const Surface& s, const std::string& name);

}  // namespace kv
