// The input state the window procedure records for the waits: the last message, the pointer, the
// clicks not yet taken, and the skip and auto modes.
#pragma once
#include <cstdint>

namespace kv {

struct InputState {
  int32_t last_msg_id = 0;
  int32_t last_param = 0;  // pointer x, character code, wheel delta or command notification
  int32_t pointer_y = 0;
  int32_t click_x = 0, click_y = 0;
  bool left_click = false;
  bool right_click = false;
  bool skip_mode = false;
  bool auto_mode = false;
  bool getenter_mode = false;     // Enter is not a click (button waits read it instead)
  bool getfunction_mode = false;  // F10 reaches the button waits
};

}  // namespace kv
