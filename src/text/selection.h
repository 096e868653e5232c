// Selections: the option renderer and the selection loop, in the text window (normal mode) and over
// the whole screen (menu mode, used by the right-click menu and the save/load screens).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct Engine;

// Where the option renderer draws: a character position of the text window (column, line), or a
// pixel position. Drawing advances it.
struct OptionPos {
  bool pixels = false;
  int32_t x = 0, y = 0;  // column and line, or pixels
};

enum class OptionFont { Window, Menu };

// Draws one option text in `colour` (0xRRGGBB) and advances `pos`. At a character position the text
// wraps with the kinsoku rules and ends on a fresh line; at a pixel position it runs on one line
// (`wrap_x` > 0: continues at the window's origin x on the next line past that x). Each cell is
// first restored from the composed screen (the text window's own text for that cell is replaced, so
// an option can be redrawn in another colour). Returns the characters on the widest line drawn.
int32_t draw_option(Engine& e, std::string_view text, OptionPos& pos, int32_t colour, OptionFont font,
                    int32_t wrap_x = 0);

// The selection loop in the text window, starting at the text cursor. Returns the chosen 0-based
// index, or -1 when the right-click menu's action (its routine, a reset, a load) or a reset request
// ended it.
int32_t run_selection(Engine& e, const std::vector<std::string>& options);

// Menu mode: the screen is composed without the text window and filtered by the menu window colour
// (`menusetwindow`); the options are centred in the menu font, colours and voices. Returns the
// chosen 0-based index, or -1 on right click / Escape. The caller restores the screen afterwards.
int32_t run_selection_menu(Engine& e, const std::vector<std::string>& options);

// Selection settings to their defaults (engine initialisation).
void selection_reinit_defaults(Engine& e);

}  // namespace kv
