// The screen surfaces, the dirty rectangle and the display routine that brings changes to the window.
#pragma once
#include <cstdint>

namespace kv {

struct Engine;

// Inclusive rectangle (left, top, right, bottom), as passed between graphics routines.
struct Rect {
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left || bottom < top; }
};

void create_screen_surfaces(Engine& e);
// Copies the whole display surface to the window.
void present_display(Engine& e);
// Copies an area (inclusive) of a screen-sized surface to the window, keeping the copy of what the
// window shows that `ofscpy` and `bgcopy` read back.
struct Surface;
void show_on_window(Engine& e, const Surface& s, const Rect& area);
// Paints the screen black (game start).
void paint_black(Engine& e);

// Adds an area to the dirty rectangle (the changed screen area awaiting recomposition).
void add_dirty(Engine& e, const Rect& r);
void add_dirty_all(Engine& e);
// Recomposes the dirty rectangle and shows it at once (no effect); the path text drawing uses.
void show_dirty(Engine& e);
// The dirty rectangle as an inclusive rectangle.
Rect dirty_rect(const Engine& e);

}  // namespace kv
