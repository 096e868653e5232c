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

void record_pointer(Engine& e, const platform::Message& m) {
  e.app.input.last_param = m.x;
  e.app.input.pointer_y = m.y;
}

void record_click(Engine& e, const platform::Message& m) {
  record_pointer(e, m);
  e.app.input.click_x = m.x;
  e.app.input.click_y = m.y;
}

void button_up(Engine& e, const platform::Message& m, bool right) {
  InputState& in = e.app.input;
  if (in.skip_mode || in.auto_mode) {
    // A click while skipping or in automatic mode only stops them.
    in.skip_mode = false;
    in.auto_mode = false;
    return;
  }
  (right ? in.right_click : in.left_click) = true;
  // A release stops a voice that a click may stop, and an armed lr_trap_value target takes it.
  sound_click_release(e, right);
  trap_click_release(e, right);
  record_click(e, m);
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
  e.app.input.skip_mode = false;
  e.app.input.auto_mode = false;
  e.app.menu.autoclick_active = false;
  request_exit(e, 0);
}

void window_proc(Engine& e, const platform::Message& m) {
  InputState& in = e.app.input;
  if (player_message(e, m)) return;
  if (m.id != MsgId::Timer) in.last_msg_id = int32_t(m.id);
  switch (m.id) {
    case MsgId::Command:
      if ((m.wparam & 0xFFFF) == 1) in.last_param = (m.wparam >> 16) & 0xFFFF;
      run_menu_command(e, m.wparam & 0xFFFF);
      break;
    case MsgId::Paint:
      // A blocking movie or a command plug-in owns the window: the game screen stays off it.
      if (!movie_holds_window(e) && !plugin_owns_window(e)) present_display(e);
      break;
    case MsgId::MouseMove:
      record_pointer(e, m);
      menu_pointer_moved(e, m.y);
      break;
    case MsgId::LButtonDown:
    case MsgId::RButtonDown: record_click(e, m); break;
    case MsgId::LButtonUp: button_up(e, m, false); break;
    case MsgId::RButtonUp: button_up(e, m, true); break;
    case MsgId::Wheel: in.last_param = m.wparam; break;
    case MsgId::Char:
      if (e.platform.text_field_open()) {
        // The screen edit field takes the keys that end or clear it before the window does.
        text_field_key(e, m.wparam);
        break;
      }
      in.skip_mode = false;
      in.last_param = m.wparam;
      if (m.wparam == 'n') e.platform.queue().post({MsgId::Command, kCmdSkip, 0, 0});
      else if (m.wparam == ' ') in.left_click = true;
      else if (m.wparam == '\r' && !in.getenter_mode) in.left_click = true;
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
