// Application shell state: screen size, run flags, the input state (engine/input.h) and the main
// menu's check states.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui_types.h"

#include "engine/autoplay_state.h"
#include "engine/input.h"

namespace kv {

struct MenuState {
  bool sound_on = true;
  bool cd_on = true;
  bool read_skip = true;
  bool page_display = false;
  int32_t text_speed_choice = 1;
  int32_t font_item = 40004;
  bool autoclick_active = false;
};

// The application's menu bar: the built-in main menu or the script's own, and how it is shown.
struct MenuBarState {
  std::vector<platform::MenuItem> items;  // the top level of the application's menu
  std::vector<std::string> fonts;         // the font list (face names in the game's code page)
  bool custom = false;         // `resetmenu` made the menu this pass
  bool no_menu = false;        // `deletemenu`: never a menu bar, for the whole process
  bool font_enum_off = false;  // the font menu is not filled
  bool hidden = false;         // full screen: hidden until the pointer reaches the top 20 pixels
  bool installed = false;      // `game` has put the menu on the window
};

struct AppState {
  int32_t screen_w = 640;
  int32_t screen_h = 480;
  std::string program_dir;  // the game folder, with a trailing '/'
  std::string temp_dir;     // private temporary folder, with a trailing '/'
  std::string save_dir;     // where save and global files go when the script sets none (may be empty)

  bool quit = false;
  bool reinit = false;
  bool reset_request = false;  // menu reset: the run loop runs the game-start routine
  bool reset_pending = false;  // right-click menu reset: the dispatcher runs it instead of a command
  bool debug_mode = false;
  bool cd_fade_off = false;
  bool ctrlalt = false;        // the skip key needs Ctrl and Alt
  bool window_shown = false;


  InputState input;
  MenuState menu;
  AutoplayState autoplay;
  MenuBarState menu_bar;
};

}  // namespace kv
