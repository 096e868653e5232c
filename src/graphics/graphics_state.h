// State of the graphics subsystem: the screen surfaces and everything drawn on them.
#pragma once
#include "graphics/surface.h"

namespace kv {

struct GraphicsState {
  Surface display;     // what the window shows
  Surface compose;     // the screen as it should look after the next change
  Surface background;  // the background picture or colour
  Surface work;        // scratch
};

}  // namespace kv
