// Points where later subsystems plug into the shell and the run loop. Each subsystem's install
// function adds its own entries; the shell calls them without knowing the subsystems' insides.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "graphics/surface.h"
#include <vector>

namespace kv {

struct Engine;

using EngineHook = std::function<void(Engine&)>;

struct Hooks {
  std::vector<EngineHook> process_start;    // once per process, after the window exists
  std::vector<EngineHook> reinit_defaults;  // re-initialisation pass: every default, before the script loads
  std::vector<EngineHook> after_load;       // after the script is loaded and the screen surfaces exist
  std::vector<EngineHook> after_define;     // after the define block ran
  std::vector<EngineHook> game_start;       // game-start routine: reset per-game state
  std::vector<EngineHook> timer;            // the 30 ms timer duties
  std::vector<EngineHook> exit;             // exit sequence: global files, sound, layers

  // A collected display-text line. Until the text subsystem fills it, lines are consumed and ignored.
  std::function<void(Engine&, std::string_view line)> display_text;
  // The mark `linepage2` appends: '@' while the page has room, else '\\'.
  std::function<char(Engine&)> linepage2_mark;
  // Traps, tested before each element while `ScriptState::traps_armed` is set.
  EngineHook check_traps;
  // Debug window trace of a command token.
  std::function<void(Engine&, std::string_view token)> trace_command;
  // Debug window trace of a variable or alias read (one UTF-8 line).
  std::function<void(Engine&, std::string_view line)> trace_variable;
  // Makes a file that is not on disk available from the archives: the path of an extracted copy that the caller deletes, or "".
  std::function<std::string(Engine&, std::string_view name)> produce_file;
  // Whether a name exists in the archives in use.
  std::function<bool(Engine&, std::string_view name)> archive_contains;
  // `texec`: the deferred end-of-line or end-of-page action of a `textgosub` routine.
  EngineHook texec;
  // Left (false) or right (true) button release seen by the window procedure (voice stop, lr_trap).
  std::vector<std::function<void(Engine&, bool right)>> click_release;
  // Menu commands the shell does not handle itself (dialogs, CD drive); returns true when handled.
  std::vector<std::function<bool(Engine&, int id)>> menu_command;
  // The `d` key with a plain-text script.
  EngineHook open_debug_window;
  // Renders the text of a `:s` image tag into a surface (filled by the text subsystem).
  std::function<void(Engine&, Surface& dst, std::string_view tag)> render_text_image;
  // Draws the text window and its text into the compose surface (the compositor's text-window step).
  std::function<void(Engine&, Surface& compose)> compose_text_window;
  // Takes the text window off the screen before a scene change; `standing` for the standing-picture
  // commands, which leave it in erase mode 2.
  std::function<void(Engine&, bool standing)> hide_text_window;
  // Renders text into a sprite surface: cols, rows, glyph w, h, pitch x, y, bold, shadow; one cell per colour.
  std::function<void(Engine&, Surface& dst, std::string_view text, const std::vector<int32_t>& params, const std::vector<uint32_t>& colours)> render_text_sprite;
  // Paint: copies the display surface to the window.
  EngineHook paint;
  // Shows or hides a sprite (the text window's chips).
  std::function<void(Engine&, int32_t sprite, bool visible)> set_sprite_visible;
  // The surface of a sprite, for `spwait`; nullptr when there is none.
  std::function<Surface*(Engine&, int32_t sprite)> sprite_surface;
};

}  // namespace kv
