// The input state the window procedure records for the waits: the last message, the pointer, the
// clicks not yet taken, and the skip and auto modes. The functions below are the only writers of
// its fields; every other file reads them.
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

// ---- what the window procedure saw --------------------------------------------------------------
// The kind of the last message handled (timer ticks are not recorded by the caller).
void input_record_message(InputState& in, int32_t msg_id);
// Forgets the last message, so that one handled before a wait cannot pass for one handled in it.
void input_forget_message(InputState& in);
// A character code, wheel delta or command notification that came with the last message.
void input_record_param(InputState& in, int32_t param);
// The pointer moved to (x, y).
void input_record_pointer(InputState& in, int32_t x, int32_t y);
// A button went down or up at (x, y): the pointer and the click position.
void input_record_click_at(InputState& in, int32_t x, int32_t y);
// `clickclear`: no click position until the next click.
void input_clear_click_position(InputState& in);

// ---- clicks -------------------------------------------------------------------------------------
// A button was released. While skipping or in automatic mode the release only stops them and
// returns false; otherwise it is a click for the waits to take and returns true.
bool input_button_released(InputState& in, bool right);
// Space, Enter or the screen edit field's keys count as a left click.
void input_add_left_click(InputState& in);
// Takes a click that is waiting: true when there was one (it is gone afterwards).
bool input_take_left_click(InputState& in);
bool input_take_right_click(InputState& in);
// Forgets both clicks.
void input_clear_clicks(InputState& in);

// ---- skip and automatic mode --------------------------------------------------------------------
void input_start_skip(InputState& in);
void input_start_auto(InputState& in);
void input_stop_skip(InputState& in);
void input_stop_skip_and_auto(InputState& in);

// ---- keys the game's button waits read ----------------------------------------------------------
void input_set_getenter(InputState& in, bool on);
void input_set_getfunction(InputState& in, bool on);

}  // namespace kv
