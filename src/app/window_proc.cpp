#include "app/window_proc.h"

#include "app/engine.h"
#include "plugin/plugin.h"
#include "script/readers.h"
#include "sound/movie.h"

namespace kv {
namespace {

using platform::MsgId;

constexpr const char* kVersionLine = "Kalvoret Version 2.82";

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
  for (auto& h : e.hooks.click_release) h(e, right);
  record_click(e, m);
}

void about_box(Engine& e) {
  if (e.app.debug_mode) {
    // Debug mode: a variable editor instead of the about box.
    auto var = e.platform.input_dialog("変数番号", "変数番号を入力してください", "0");
    if (!var) return;
    auto value = e.platform.input_dialog("値", "値を入力してください", "0");
    if (!value) return;
    int n = std::atoi(var->c_str());
    if (n >= 0 && n < kVarCount) e.vars.num[size_t(n)] = std::atoi(value->c_str());
    return;
  }
  e.platform.message_box("版本信息", std::string(kVersionLine) + "\nKalvoret for Linux", platform::BoxButtons::Ok,
                         platform::BoxIcon::Info);
}

void menu_command(Engine& e, int id) {
  MenuState& menu = e.app.menu;
  switch (id) {
    case kCmdExit: e.platform.queue().post({MsgId::Close, 0, 0, 0}); return;
    case kCmdFullScreen:
    case kCmdWindow:
      // A playing movie pauses over the switch, so the time it takes costs no frames.
      movie_pause(e);
      e.platform.set_fullscreen(id == kCmdFullScreen);
      movie_resume(e);
      return;
    case kCmdToggleScreen:
      e.platform.queue().post({MsgId::Command, e.platform.fullscreen() ? kCmdWindow : kCmdFullScreen, 0, 0});
      return;
    case kCmdAbout: about_box(e); return;
    case kCmdSkip: {
      // Read-skip mode only skips text that has been read.
      const auto& flags = e.script.read_flags;
      size_t byte = size_t(e.script.pos) / 8;
      bool unread = !flags.empty() && (byte >= flags.size() || !(flags[byte] & (1u << (e.script.pos % 8))));
      if (!(menu.read_skip && unread)) e.app.input.skip_mode = true;
      return;
    }
    case kCmdPageDisplayOn:
      if (!menu.autoclick_active) menu.page_display = true;
      return;
    case kCmdPageDisplayOff: menu.page_display = false; return;
    case kCmdSpeedSlow: case kCmdSpeedNormal: case kCmdSpeedFast:
      menu.text_speed_choice = id - kCmdSpeedSlow;
      return;
    case kCmdSoundOn: menu.sound_on = true; return;
    case kCmdSoundOff: menu.sound_on = false; return;
    case kCmdAutoMode: e.app.input.auto_mode = true; return;
    case kCmdReadSkipOn: menu.read_skip = true; return;
    case kCmdReadSkipOff: menu.read_skip = false; return;
    case kCmdReset:
      if (e.platform.message_box("重置确认", "确定要重置吗？", platform::BoxButtons::YesNo,
                                 platform::BoxIcon::Question) == platform::BoxAnswer::Yes)
        e.app.reset_request = true;
      return;
    default: break;
  }
  for (auto& h : e.hooks.menu_command)
    if (h(e, id)) return;
  if (id == kCmdDefaultFont || (id >= 0 && id < 180)) menu.font_item = id;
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
  if (m.id != MsgId::Timer) in.last_msg_id = int32_t(m.id);
  switch (m.id) {
    case MsgId::Command:
      if ((m.wparam & 0xFFFF) == 1) in.last_param = (m.wparam >> 16) & 0xFFFF;
      menu_command(e, m.wparam & 0xFFFF);
      break;
    case MsgId::Paint:
      // A blocking movie or a command plug-in owns the window: the game screen stays off it.
      if (e.hooks.paint && !movie_holds_window(e) && !plugin_owns_window(e)) e.hooks.paint(e);
      break;
    case MsgId::MouseMove: record_pointer(e, m); break;
    case MsgId::LButtonDown:
    case MsgId::RButtonDown: record_click(e, m); break;
    case MsgId::LButtonUp: button_up(e, m, false); break;
    case MsgId::RButtonUp: button_up(e, m, true); break;
    case MsgId::Wheel: in.last_param = m.wparam; break;
    case MsgId::Char:
      in.skip_mode = false;
      in.last_param = m.wparam;
      if (m.wparam == 'n') e.platform.queue().post({MsgId::Command, kCmdSkip, 0, 0});
      else if (m.wparam == ' ') in.left_click = true;
      else if (m.wparam == '\r' && !in.getenter_mode) in.left_click = true;
      else if (m.wparam == 'd' && e.script.plain_text && e.hooks.open_debug_window)
        e.hooks.open_debug_window(e);
      break;
    case MsgId::Timer:
      for (auto& h : e.hooks.timer) h(e);
      movie_tick(e);
      break;
    case MsgId::Close: handle_close(e); break;
    default: break;
  }
}

}  // namespace kv
