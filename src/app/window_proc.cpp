#include "app/window_proc.h"

#include "engine/engine.h"
#include "app/lifecycle.h"
#include "app/menu_commands.h"
#include "app/text_field.h"
#include "debug/debug_window.h"
#include "graphics/screen.h"
#include "player/player.h"
#include "plugin/plugin.h"
#include "script/readers.h"
#include "movie/movie.h"
#include "sound/sound.h"
#include "text/waits.h"

namespace kv {
namespace {

using platform::MsgId;

void button_up(Engine& e, const platform::Message& m, bool right) {
  // A click while skipping or in automatic mode only stops them.
  if (!input_button_released(e.app.input, right)) return;
  // A release stops a voice that a click may stop, and an armed lr_trap_value target takes it.
  sound_click_release(e, right);
  trap_click_release(e, right);
  input_record_click_at(e.app.input, m.x, m.y);
}

}  // namespace

void handle_close(Engine& e) {
  e.platform.stop_timer();
  auto answer = e.platform.message_box("退出确认", "确定要退出吗？", platform::BoxButtons::YesNo,
                                       platform::BoxIcon::Question);
  if (answer != platform::BoxAnswer::Yes) {
    e.platform.start_timer(30);
    return;
  }
  e.app.quit = true;
  input_stop_skip_and_auto(e.app.input);
  e.app.menu.autoclick_active = false;
  request_exit(e, 0);
}

void window_proc(Engine& e, const platform::Message& m) {
  InputState& in = e.app.input;
  if (player_message(e, m)) return;
  if (m.id != MsgId::Timer) input_record_message(in, int32_t(m.id));
  switch (m.id) {
    case MsgId::Command:
      if ((m.wparam & 0xFFFF) == 1) input_record_param(in, (m.wparam >> 16) & 0xFFFF);
      run_menu_command(e, m.wparam & 0xFFFF);
      break;
    case MsgId::Paint:
      // A blocking movie or a command plug-in owns the window: the game screen stays off it.
      if (!movie_holds_window(e) && !plugin_owns_window(e)) present_display(e);
      break;
    case MsgId::MouseMove:
      input_record_pointer(in, m.x, m.y);
      menu_pointer_moved(e, m.y);
      break;
    case MsgId::LButtonDown:
    case MsgId::RButtonDown: input_record_click_at(in, m.x, m.y); break;
    case MsgId::LButtonUp: button_up(e, m, false); break;
    case MsgId::RButtonUp: button_up(e, m, true); break;
    case MsgId::Wheel: input_record_param(in, m.wparam); break;
    case MsgId::Char:
      if (e.platform.text_field_open()) {
        // The screen edit field takes the keys that end or clear it before the window does.
        text_field_key(e, m.wparam);
        break;
      }
      input_stop_skip(in);
      input_record_param(in, m.wparam);
      if (m.wparam == 'n') e.platform.queue().post({MsgId::Command, kCmdSkip, 0, 0});
      else if (m.wparam == ' ') input_add_left_click(in);
      else if (m.wparam == '\r' && !in.getenter_mode) input_add_left_click(in);
      else if (m.wparam == 'd' && e.script.plain_text)
        open_debug_window(e);
      break;
    case MsgId::KeyUp:
      if (m.wparam == int32_t(platform::Key::Alt)) menu_alt_released(e);
      break;
    case MsgId::Timer:
      lifecycle_timer(e);
      break;
    case MsgId::Close: handle_close(e); break;
    default: break;
  }
}

}  // namespace kv
