// Scene bookkeeping shared by the scene, drawing and tool commands: the screen area each picture
// occupies, the slot lookups with their range checks, and the cell-animation tick.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/graphics_state.h"

namespace kv {

struct Engine;

void add_sprite_area(Engine& e, int n);
// Finishes a sprite whose surface was just rendered from text (`strsp`, `logsp`): alpha-blended, a
// single unanimated picture, named "bklg" (save files keep the sprite without its picture), shown or
// hidden, its area added when shown.
void show_text_sprite(Engine& e, int32_t n, bool visible);
// Shows or hides a defined sprite (the text window's chips follow the window), adding its area.
void set_sprite_visible(Engine& e, int32_t n, bool visible);
void add_scaled_area(Engine& e, int n);
void add_standing_area(Engine& e, int k);

// Slot lookups; a number outside the table is a script error.
Sprite& sprite_at(Engine& e, int32_t n);
ScaledSprite& scaled_at(Engine& e, int32_t n);
// The picture of sprite n (its cell animation state included); nullptr when n is outside the table.
Surface* sprite_surface(Engine& e, int32_t n);
// 0, 1, 2 for the letters l, c, r (either case); -1 otherwise.
int standing_letter(const std::string& word);

// Takes the text window off the screen before a scene change (through the text subsystem's hook).
void hide_text(Engine& e, bool standing);

// Advances due cell animations and layer timers; recomposes and shows what changed. The waits call it.
void animation_tick(Engine& e);

// Scene state back to its per-game defaults (game start) and its per-pass defaults.
void reset_scene_for_game(Engine& e);
void reset_scene_defaults(Engine& e);

// Vertical gradient from c1 to c2 (B, G, R) over the key-coloured pixels of the first cell; in mask
// mode the mask of each such pixel becomes a.
void sprite_gradient(Surface& s, const int32_t c1[3], const int32_t c2[3], const uint8_t key[3], int32_t a);

// Reads a #rrggbb colour (written in place or as a string) as a colour reference 0x00BBGGRR.
uint32_t read_colorref(Engine& e);

}  // namespace kv
