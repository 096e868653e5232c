/*
 * Maps the names used in the headless input file to key and gamepad-button values. Key names are
 * first looked up in a fixed table that includes aliases such as "esc" and "return", and are then
 * tried as function keys. Pad names are found by their position in a list ordered like PadButton,
 * and the static_assert keeps that list the same length as the enum.
 */
#include "platform/keys.h"

#include <iterator>
#include <string>

namespace kv::platform {

Key key_from_name(std::string_view name) {
  struct Row { std::string_view name; Key key; };
  static constexpr Row rows[] = {
      {"ctrl", Key::Ctrl},       {"alt", Key::Alt},           {"shift", Key::Shift},
      {"escape", Key::Escape},   {"esc", Key::Escape},        {"enter", Key::Enter},
      {"return", Key::Enter},    {"space", Key::Space},       {"tab", Key::Tab},
      {"insert", Key::Insert},   {"up", Key::Up},             {"down", Key::Down},
      {"left", Key::Left},       {"right", Key::Right},       {"pageup", Key::PageUp},
      {"pagedown", Key::PageDown}, {"z", Key::Z},             {"x", Key::X},
      {"c", Key::C},             {"backspace", Key::Backspace},
  };
  for (const auto& r : rows)
    if (r.name == name) return r.key;
  // Only "f" followed by one or two digits gets here. The number must be 1 to 12, so "f0" and
  // "f13" give None. "f10" gives F1 + 9, which is F10, because F1 to F12 are consecutive in Key.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && name[1] >= '0' && name[1] <= '9' &&
      (name.size() == 2 || (name[2] >= '0' && name[2] <= '9'))) {
    int n = std::stoi(std::string(name.substr(1)));
    if (n >= 1 && n <= 12) return Key(int(Key::F1) + n - 1);
  }
  return Key::None;
}

namespace {
constexpr std::string_view kPadNames[] = {"a",     "b",     "x",         "y",          "back",
                                          "guide", "start", "leftstick", "rightstick", "leftshoulder",
                                          "rightshoulder", "up", "down", "left", "right"};
static_assert(std::size(kPadNames) == size_t(PadButton::Count));
}  // namespace

PadButton pad_button_from_name(std::string_view name) {
  for (size_t i = 0; i < std::size(kPadNames); ++i)
    if (kPadNames[i] == name) return PadButton(i);
  return PadButton::Count;
}

// A value outside the enum gives an empty view instead of reading past the list.
std::string_view pad_button_name(PadButton b) { return b < PadButton::Count ? kPadNames[size_t(b)] : ""; }

}  // namespace kv::platform
