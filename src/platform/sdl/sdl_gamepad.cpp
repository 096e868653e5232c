// SDL game controllers read by polling their state: the window's event loop stays as it is, and a
// headless run (the tests' virtual controller) needs no event loop at all. A change of the number of
// joysticks opens the controllers afresh, which is how plugging in and out is noticed.
#include "platform/sdl/sdl_gamepad.h"

#include <SDL.h>

#include <array>
#include <map>
#include <vector>

namespace kv::platform {
namespace {

// The stick counts as an arrow past a third of its travel and lets go below a sixth, so a stick at
// rest near the threshold does not flicker.
constexpr int kStickPress = 32767 / 3;
constexpr int kStickRelease = 32767 / 6;

struct OpenPad {
  SDL_GameController* controller = nullptr;
  std::array<bool, size_t(PadButton::Count)> buttons{};  // buttons and the stick's arrows as last seen
};

class SdlGamepad final : public PadSource {
 public:
  ~SdlGamepad() override {
    close_all();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  void poll(Platform& p) override {
    SDL_GameControllerUpdate();
    const int count = SDL_NumJoysticks();
    if (count != joystick_count_) reopen(p, count);
    for (OpenPad& pad : pads_) read(p, pad);
  }

 private:
  void close_all() {
    for (OpenPad& pad : pads_)
      if (pad.controller) SDL_GameControllerClose(pad.controller);
    pads_.clear();
  }

  void reopen(Platform& p, int count) {
    // Buttons still held on a controller that goes away are released first.
    for (OpenPad& pad : pads_)
      for (size_t b = 0; b < pad.buttons.size(); ++b)
        if (pad.buttons[b]) p.pad_button(PadButton(b), false);
    close_all();
    joystick_count_ = count;
    for (int i = 0; i < count; ++i) {
      if (!SDL_IsGameController(i)) continue;
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads_.push_back({c, {}});
    }
  }

  static void set(Platform& p, OpenPad& pad, PadButton b, bool down) {
    bool& was = pad.buttons[size_t(b)];
    if (was == down) return;
    was = down;
    p.pad_button(b, down);
  }

  static bool stick(bool held, int value, int sign) {
    const int v = value * sign;
    return held ? v > kStickRelease : v > kStickPress;
  }

  static void read(Platform& p, OpenPad& pad) {
    SDL_GameController* c = pad.controller;
    if (!SDL_GameControllerGetAttached(c)) return;
    // SDL's button order is the order of PadButton.
    for (int b = 0; b < int(PadButton::Up); ++b)
      set(p, pad, PadButton(b), SDL_GameControllerGetButton(c, SDL_GameControllerButton(b)) != 0);
    const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    struct Arrow { PadButton b; SDL_GameControllerButton dpad; int value, sign; };
    const Arrow arrows[] = {{PadButton::Up, SDL_CONTROLLER_BUTTON_DPAD_UP, y, -1},
                            {PadButton::Down, SDL_CONTROLLER_BUTTON_DPAD_DOWN, y, 1},
                            {PadButton::Left, SDL_CONTROLLER_BUTTON_DPAD_LEFT, x, -1},
                            {PadButton::Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, x, 1}};
    for (const Arrow& a : arrows) {
      const bool held = pad.buttons[size_t(a.b)];
      set(p, pad, a.b, SDL_GameControllerGetButton(c, a.dpad) != 0 || stick(held, a.value, a.sign));
    }
  }

  std::vector<OpenPad> pads_;
  int joystick_count_ = -1;
};

std::map<int, SDL_Joystick*>& virtual_pads() {
  static std::map<int, SDL_Joystick*> pads;
  return pads;
}

}  // namespace

std::unique_ptr<PadSource> make_sdl_gamepad() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  // The state is polled; the events would only fill SDL's queue.
  SDL_GameControllerEventState(SDL_IGNORE);
  SDL_JoystickEventState(SDL_IGNORE);
  return std::make_unique<SdlGamepad>();
}

int attach_virtual_pad() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return -1;
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) return -1;
  SDL_Joystick* j = SDL_JoystickOpen(index);
  if (!j) {
    SDL_JoystickDetachVirtual(index);
    return -1;
  }
  const int handle = int(SDL_JoystickInstanceID(j));
  virtual_pads()[handle] = j;
  return handle;
}

void set_virtual_pad_button(int pad, PadButton b, bool down) {
  auto it = virtual_pads().find(pad);
  if (it == virtual_pads().end() || b >= PadButton::Count) return;
  SDL_JoystickSetVirtualButton(it->second, int(b), down ? 1 : 0);
}

void set_virtual_pad_stick(int pad, int stick_x, int stick_y) {
  auto it = virtual_pads().find(pad);
  if (it == virtual_pads().end()) return;
  SDL_JoystickSetVirtualAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX, Sint16(stick_x));
  SDL_JoystickSetVirtualAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY, Sint16(stick_y));
}

void detach_virtual_pad(int pad) {
  auto it = virtual_pads().find(pad);
  if (it == virtual_pads().end()) return;
  SDL_Joystick* j = it->second;
  virtual_pads().erase(it);
  // The device index of an instance: the virtual joystick is detached by it.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(j)) {
      SDL_JoystickClose(j);
      SDL_JoystickDetachVirtual(i);
      return;
    }
  SDL_JoystickClose(j);
}

}  // namespace kv::platform
