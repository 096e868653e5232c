// State of the player's menus: the right-click mode and its menu items, the save/load screen texts,
// and the lookback viewer's settings. Owned by the engine object.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace kv {

constexpr int kMaxRightClickItems = 50;
constexpr int kMaxSaveSlots = 20;

// What a right click does.
enum class RightClickMode : int32_t { Off = -2, Lookback = -1, WindowErase = 0, Menu = 1 };

// Actions a right-click menu item or `systemcall` can run.
enum class MenuAction : int32_t {
  Lookback = 0,
  WindowErase = 1,
  Load = 2,
  Save = 3,
  Reset = 4,
  Skip = 5,
  SaveDialog = 6,
  LoadDialog = 7,
  Clear = 8,
  ResetDialog = 9,
  End = 10,
};

struct RightClickItem {
  std::string caption;
  MenuAction action = MenuAction::Lookback;
};

struct RightClickMenuState {
  RightClickMode mode = RightClickMode::WindowErase;  // the `rgosub` routine overrides it while set
  bool enabled = true;                                // `rmode`
  std::vector<RightClickItem> items;
  std::string save_title = "\xA3\xBC\xB4\xE6\xB5\xB5\xA3\xBE";  // "＜存档＞"
  std::string load_title = "\xA3\xBC\xB6\xC1\xB5\xB5\xA3\xBE";  // "＜读档＞"
  std::string slot_word = "\x82\xB5\x82\xA8\x82\xE8";           // "しおり"
  int32_t slots = 9;
  bool in_progress = false;   // no second menu while one is open
  bool just_loaded = false;   // a game was loaded by the menu; the interrupted wait's caller clears it
  // The text layers as they were when the menu opened.
  Surface colour_backup;
  std::vector<uint8_t> alpha_backup;
};

// Lookback viewer settings (the page log itself is fed by the text subsystem).
struct LookbackViewState {
  int32_t r = 255, g = 255, b = 64;
  // up-on, up-off, down-on, down-off
  std::array<Surface, 4> buttons;
  bool buttons_loaded = false;
  bool sprite_mode = false;
  int32_t up_sprite = 0, down_sprite = 0;
  std::string page_voice;
  bool active = false;  // the viewer is open
};

struct PlayerMenuState {
  RightClickMenuState rmenu;
  LookbackViewState lookback;
};

}  // namespace kv
