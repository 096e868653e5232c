// The scripted input of headless runs: one event per line, "at T EVENT".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

enum class InputKind {
  Click, RClick, Move, LDown, LUp, Wheel, Key, KeyDown, KeyUp, Char, Menu, Answer, Shot, Quit, Pad, PadDown, PadUp
};

struct InputEvent {
  uint32_t at_ms = 0;
  InputKind kind = InputKind::Click;
  bool has_pos = false;
  int x = 0, y = 0;
  int value = 0;     // wheel delta in notches, menu id, key (platform::Key), character, pad button
  std::string text;  // answer text, shot file name
};

struct InputScript {
  std::vector<InputEvent> events;  // sorted by time, stable
};

// Parses an input file's text. Throws std::runtime_error naming the line on a malformed event.
InputScript parse_input_script(std::string_view text);

}  // namespace kv::platform
