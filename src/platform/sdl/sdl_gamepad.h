// Gamepads through SDL's game controllers: every attached controller's buttons and left stick become
// pad buttons of the platform (the player's mapping turns them into clicks and keys). Controllers
// plugged in or out while the game runs are picked up at the next poll.
#pragma once
#include <memory>

#include "platform/platform.h"

namespace kv::platform {

// The game controllers' source; nullptr when SDL's game-controller subsystem cannot start.
std::unique_ptr<PadSource> make_sdl_gamepad();

// Tests drive a virtual game controller (SDL's virtual joystick) through these.
// Attaches one and returns its handle (>= 0), or -1 when SDL cannot make it.
int attach_virtual_pad();
// Presses or releases a button of the virtual controller; the left stick's axes are set by
// `stick_x`/`stick_y` in -32768 … 32767.
void set_virtual_pad_button(int pad, PadButton b, bool down);
void set_virtual_pad_stick(int pad, int stick_x, int stick_y);
void detach_virtual_pad(int pad);

}  // namespace kv::platform
