// The keys whose state the engine asks for (the waits, the skip key, the button waits).
#pragma once
#include <cstdint>
#include <string_view>

namespace kv::platform {

enum class Key : uint8_t {
  None,
  Ctrl, Alt, Shift, Escape, Enter, Space, Tab, Insert,
  Up, Down, Left, Right, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Z, X, C,
  MouseLeft, MouseRight,
  Backspace,
  Count
};

// Gamepad buttons, in the order of SDL's game-controller buttons.
enum class PadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  Up, Down, Left, Right,
  Count
};

// What a gamepad button does; the player's settings map the buttons.
enum class PadAction : uint8_t { None, Click, RightClick, Up, Down, Left, Right, Rollback, SkipHeld, Menu, AutoMode };

// The command id a gamepad's rollback button posts (outside the menu's ids).
constexpr int32_t kPadRollbackCommand = 48001;
// The command id the middle mouse button posts: the player's "hide the text window".
constexpr int32_t kHideWindowCommand = 48002;

// "enter", "f10", "pageup", "z" ... as used by the headless input file; Key::None when unknown.
Key key_from_name(std::string_view name);
// "a", "b", "start", "leftshoulder", "up" ... (SDL's names); PadButton::Count when unknown.
PadButton pad_button_from_name(std::string_view name);
std::string_view pad_button_name(PadButton b);

}  // namespace kv::platform
