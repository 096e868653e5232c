// The writers of the input state: the window procedure records into it, the waits take clicks from
// it, and the menu, the waits and the script start and stop skip and automatic mode through it.
#include "engine/input.h"

namespace kv {

void input_record_message(InputState& in, int32_t msg_id) { in.last_msg_id = msg_id; }
void input_forget_message(InputState& in) { in.last_msg_id = 0; }
void input_record_param(InputState& in, int32_t param) { in.last_param = param; }

void input_record_pointer(InputState& in, int32_t x, int32_t y) {
  in.last_param = x;
  in.pointer_y = y;
}

void input_record_click_at(InputState& in, int32_t x, int32_t y) {
  input_record_pointer(in, x, y);
  in.click_x = x;
  in.click_y = y;
}

void input_clear_click_position(InputState& in) {
  in.click_x = -1;
  in.click_y = -1;
}

bool input_button_released(InputState& in, bool right) {
  if (in.skip_mode || in.auto_mode) {
    input_stop_skip_and_auto(in);
    return false;
  }
  (right ? in.right_click : in.left_click) = true;
  return true;
}

void input_add_left_click(InputState& in) { in.left_click = true; }

bool input_take_left_click(InputState& in) {
  const bool was = in.left_click;
  in.left_click = false;
  return was;
}

bool input_take_right_click(InputState& in) {
  const bool was = in.right_click;
  in.right_click = false;
  return was;
}

void input_clear_clicks(InputState& in) { in.left_click = in.right_click = false; }

void input_start_skip(InputState& in) { in.skip_mode = true; }
void input_start_auto(InputState& in) { in.auto_mode = true; }
void input_stop_skip(InputState& in) { in.skip_mode = false; }

void input_stop_skip_and_auto(InputState& in) {
  in.skip_mode = false;
  in.auto_mode = false;
}

void input_set_getenter(InputState& in, bool on) { in.getenter_mode = on; }
void input_set_getfunction(InputState& in, bool on) { in.getfunction_mode = on; }

}  // namespace kv
