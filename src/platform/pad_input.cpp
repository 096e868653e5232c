// Gamepad buttons as the input the game already understands: a click at the pointer, a right click,
// the arrow keys, the skip key held; the rollback button posts the player's rollback command.
#include "platform/platform.h"

namespace kv::platform {

namespace {

// Commands of the main menu the pad reaches (the automatic mode's item).
constexpr int32_t kAutoModeCommand = 40019;

Key arrow_key(PadAction a) {
  switch (a) {
    case PadAction::Up: return Key::Up;
    case PadAction::Down: return Key::Down;
    case PadAction::Left: return Key::Left;
    case PadAction::Right: return Key::Right;
    default: return Key::None;
  }
}

}  // namespace

void Platform::pad_button(PadButton b, bool down) {
  if (b >= PadButton::Count) return;
  const PadAction a = pad_map_[size_t(b)];
  switch (a) {
    case PadAction::None: break;
    case PadAction::Click:
      set_key(Key::MouseLeft, down);
      post_mouse(down ? MsgId::LButtonDown : MsgId::LButtonUp, mouse_x_, mouse_y_);
      break;
    case PadAction::RightClick:
    case PadAction::Menu:
      set_key(Key::MouseRight, down);
      post_mouse(down ? MsgId::RButtonDown : MsgId::RButtonUp, mouse_x_, mouse_y_);
      break;
    case PadAction::Up:
    case PadAction::Down:
    case PadAction::Left:
    case PadAction::Right: {
      const Key k = arrow_key(a);
      if (key_down(k) == down) break;  // the stick and the pad on one arrow: one press
      set_key(k, down);
      queue_.post({down ? MsgId::KeyDown : MsgId::KeyUp, int32_t(k), 0, 0});
      break;
    }
    case PadAction::Rollback:
      if (down) queue_.post({MsgId::Command, kPadRollbackCommand, 0, 0});
      break;
    case PadAction::SkipHeld: set_key(Key::Ctrl, down); break;
    case PadAction::AutoMode:
      if (down) queue_.post({MsgId::Command, kAutoModeCommand, 0, 0});
      break;
  }
}

}  // namespace kv::platform
