// Operations on the text window that other parts of the engine use: new page, hide, showing the
// window area, the lookback feed and the game-start defaults.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/screen.h"
#include "script/readers.h"

namespace kv {

struct Engine;

// The window rectangle clipped to the screen (inclusive).
Rect window_rect(Engine& e);
// Recomposes the window rectangle and shows it at once.
void show_window_rect(Engine& e);
// Makes the window visible and shows it when it is not on the screen yet.
void ensure_window_shown(Engine& e);
// New page: cursor to the top, text buttons emptied, layers cleared, page face = selected face.
void new_page(Engine& e);
// Hide text window; `force` ignores erase mode 0 (`textoff`, `setwindow`).
void hide_text_window(Engine& e, bool force = false);
// Copies the window rectangle of the display surface to the window.
void present_window_rect(Engine& e);
// Copies a rectangle of the display surface to the window (clipped to the screen).
void present_area(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h);

// Game start: every field of the text window, cursor, layers and modes to its default.
void text_game_start(Engine& e);
// Engine (re)initialisation: the clickstr list and the kinsoku lists.
void text_reinit_defaults(Engine& e);

// Lookback feed.
void lookback_append(Engine& e, std::string_view bytes);
void lookback_newline(Engine& e);
void lookback_commit(Engine& e);
void lookback_flush(Engine& e);
// n = 0: the current page; n >= 1: the n-th newest committed page (the oldest when n is larger).
std::string lookback_page(const Engine& e, int32_t n);

}  // namespace kv
