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
  // Records the save point at the start of an empty page.
  EngineHook save_point;
  // Makes a file that is not on disk available from the archives: the path of an extracted copy that the caller deletes, or "".
  std::function<std::string(Engine&, std::string_view name)> produce_file;
  // Whether a name exists in the archives in use.
  std::function<bool(Engine&, std::string_view name)> archive_contains;
  // Stops CD audio and the MCI wave before `winexec` starts a program.
  EngineHook stop_for_winexec;
  // `texec`: the deferred end-of-line or end-of-page action of a `textgosub` routine.
  EngineHook texec;
  // Voice-token fallbacks of the dispatcher: returns true when the token was a voice command.
  std::function<bool(Engine&, std::string_view token)> voice_command;
  // The lookback's current name tag.
  std::function<void(Engine&, std::string_view tag)> lookback_tag;
  // Left (false) or right (true) button release seen by the window procedure (voice stop, lr_trap).
  std::vector<std::function<void(Engine&, bool right)>> click_release;
  // Renders the text of a `:s` image tag into a surface (filled by the text subsystem).
  std::function<void(Engine&, Surface& dst, std::string_view tag)> render_text_image;
  // Draws the text window and its text into the compose surface (the compositor's text-window step).
  std::function<void(Engine&, Surface& compose)> compose_text_window;
  // Takes the text window off the screen before a scene change; `standing` for the standing-picture
  // commands, which leave it in erase mode 2.
  std::function<void(Engine&, bool standing)> hide_text_window;
  // Layer plug-in n paints its sprite into `dst` within the inclusive area.
  std::function<void(Engine&, int layer, Surface& dst, int left, int top, int right, int bottom)> draw_layer;
  // The animation tick for layer plug-in n at time `now`: true when the layer asks for a redraw.
  std::function<bool(Engine&, int layer, uint32_t now)> layer_timer;
  // Effect 99: runs the library's effect over the inclusive area; false when the library or export is missing.
  std::function<bool(Engine&, std::string_view library, std::string_view options, const int32_t area[4], int32_t ms)> effect_plugin;
  // Runs an extended-button string (shows, hides, moves sprites, plays sounds).
  std::function<void(Engine&, std::string_view)> run_button_string;
  // Renders text into a sprite surface: cols, rows, glyph w, h, pitch x, y, bold, shadow; one cell per colour.
  std::function<void(Engine&, Surface& dst, std::string_view text, const std::vector<int32_t>& params, const std::vector<uint32_t>& colours)> render_text_sprite;
  // Paint: copies the display surface to the window.
  EngineHook paint;
  // Right click or Escape in a click wait: the right-click menu; true when its action ends the wait.
  std::function<bool(Engine&)> right_click_menu;
  // The wheel turned away from the player in a click wait: the lookback viewer.
  EngineHook open_lookback;
  // Writes the global variables (a click wait does it once after a second).
  EngineHook save_globals;
  // Whether the voice of the current line still plays (automatic mode waits for it).
  std::function<bool(Engine&)> voice_playing;
  // Plays a click-wait or page-wait voice as a sound effect.
  std::function<void(Engine&, std::string_view file)> play_wait_voice;
  // Shows or hides a sprite (the text window's chips).
  std::function<void(Engine&, int32_t sprite, bool visible)> set_sprite_visible;
  // The surface of a sprite, for `spwait`; nullptr when there is none.
  std::function<Surface*(Engine&, int32_t sprite)> sprite_surface;
};

}  // namespace kv
