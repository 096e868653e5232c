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
  Count
};

// "enter", "f10", "pageup", "z" ... as used by the headless input file; Key::None when unknown.
Key key_from_name(std::string_view name);

}  // namespace kv::platform
