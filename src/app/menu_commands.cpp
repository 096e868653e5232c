/*
 * Turns menu command ids into actions on the engine. run_menu_command either acts at once or
 * changes a MenuState setting and then republishes the menu, so the check marks follow the
 * setting. The screen switches pause any movie over the display change and keep the full-screen
 * bar hidden until menu_pointer_moved or menu_alt_released reveals it. Commands from the script go
 * through the message queue, with pumping on both sides.
 */
#include "app/menu_commands.h"

#include "app/dialogs.h"
#include "engine/engine.h"
#include "app/menu_model.h"
#include "app/pump.h"
#include "app/window_proc.h"
#include "movie/movie.h"
#include "sound/sound.h"

namespace kv {
namespace {

using platform::MsgId;

// The top rows of the screen in which the pointer shows the hidden menu bar in full screen.
constexpr int32_t kMenuHotRows = 20;

void enter_full_screen(Engine& e) {
  if (e.platform.fullscreen()) return;
  // A playing movie pauses over the switch, so the time it takes costs no frames.
  movie_pause(e);
  e.platform.set_fullscreen(true);
  movie_resume(e);
  if (!e.platform.fullscreen()) {
    // The display could not change: the window stays as it was.
    publish_menu(e);
    return;
  }
  // Under deletemenu hidden is left alone, since publish_menu already keeps that bar invisible.
  if (!e.app.menu_bar.no_menu) e.app.menu_bar.hidden = true;
  publish_menu(e);
  // The bar shows until the pointer moves down.
  e.platform.queue().post({MsgId::MouseMove, 0, 0, 1});
}

void enter_window(Engine& e) {
  MenuBarState& mb = e.app.menu_bar;
  mb.hidden = false;
  if (!e.platform.fullscreen()) {
    publish_menu(e);
    return;
  }
  movie_pause(e);
  e.platform.set_fullscreen(false);
  movie_resume(e);
  publish_menu(e);
  e.platform.queue().post({MsgId::MouseMove, 0, 0, 1});
}

void start_skip(Engine& e) {
  // Read-skip mode only skips text that has been read.
  const auto& flags = e.script.read_flags;
  // The read flags hold one bit per script position: position 19 is bit 3 of byte 2. A position
  // past the table's end counts as unread, while an empty table makes nothing unread, so skipping
  // then always starts.
  size_t byte = size_t(e.script.pos) / 8;
  bool unread = !flags.empty() && (byte >= flags.size() || !(flags[byte] & (1u << (e.script.pos % 8))));
  if (!(e.app.menu.read_skip && unread)) input_start_skip(e.app.input);
}

void choose_font(Engine& e, int32_t id) {
  MenuState& menu = e.app.menu;
  const auto& fonts = e.app.menu_bar.fonts;
  if (id == kCmdDefaultFont) {
    e.text.selected_face = e.text.default_face;
  } else if (id >= 0 && size_t(id) < fonts.size()) {
    e.text.selected_face = fonts[size_t(id)];
  } else {
    return;  // an id no item has: nothing to choose
  }
  menu.font_item = id;
}

}  // namespace

void run_menu_command(Engine& e, int32_t id) {
  MenuState& menu = e.app.menu;
  switch (id) {
    case kCmdExit: e.platform.queue().post({MsgId::Close, 0, 0, 0}); return;
    case kCmdFullScreen: enter_full_screen(e); return;
    case kCmdWindow: enter_window(e); return;
    case kCmdToggleScreen:
      // The command is posted rather than run here, so the switch happens when the queue delivers
      // it; the target is chosen from the mode current now.
      e.platform.queue().post({MsgId::Command, e.platform.fullscreen() ? kCmdWindow : kCmdFullScreen, 0, 0});
      return;
    case kCmdAbout: show_about_box(e); return;
    case kCmdSkip: start_skip(e); return;
    case kCmdPageDisplayOn:
      // Page display cannot be turned on while autoclick is active, though the menu still
      // republishes.
      if (!menu.autoclick_active) menu.page_display = true;
      break;
    case kCmdPageDisplayOff: menu.page_display = false; break;
    case kCmdSpeedSlow: case kCmdSpeedNormal: case kCmdSpeedFast:
      // This gives 0, 1 or 2 counted from kCmdSpeedSlow, the same mapping menu_item_checked uses
      // for the check mark.
      menu.text_speed_choice = id - kCmdSpeedSlow;
      break;
    case kCmdSoundOn: menu.sound_on = true; break;
    case kCmdSoundOff: menu.sound_on = false; break;
    case kCmdAutoMode: input_start_auto(e.app.input); return;
    case kCmdCdDrive: run_cd_drive_dialog(e); return;
    case kCmdCdOn:
      if (!menu.cd_on) sound_set_cd_enabled(e, true);  // a selected track plays again
      break;
    case kCmdCdOff: sound_set_cd_enabled(e, false); break;
    case kCmdVolume: run_volume_dialog(e); return;
    case kCmdReadSkipOn: menu.read_skip = true; break;
    case kCmdReadSkipOff: menu.read_skip = false; break;
    case kCmdReset:
      if (e.platform.message_box("重置确认", "确定要重置吗？", platform::BoxButtons::YesNo,
                                 platform::BoxIcon::Question) == platform::BoxAnswer::Yes)
        e.app.reset_request = true;
      return;
    case kCmdTextSpeedDialog: run_text_speed_dialog(e); return;
    case kCmdAutoSpeedDialog: run_auto_speed_dialog(e); return;
    // Any other id is treated as a font item: ids 0 upward and kCmdDefaultFont. Unknown ids change
    // nothing but still republish.
    default: choose_font(e, id); break;
  }
  // Only the cases that break reach here, so every settings change shows its new check mark at
  // once.
  publish_menu(e);
}

void run_menu_command_from_script(Engine& e, int32_t id, bool idle_pump) {
  auto pump = [&] {
    // Fifty rounds run on each side. With idle_pump an empty queue costs 5 ms a round; otherwise
    // each round costs at least 3 ms, which is at least 150 ms before and after the post.
    for (int i = 0; i < 50; ++i) {
      if (idle_pump) {
        pump_or_idle(e);
      } else {
        pump_with_pause(e);
        e.platform.sleep_ms(1);
      }
    }
  };
  pump();
  e.platform.queue().post({MsgId::Command, id, 0, 0});
  pump();
}

void menu_pointer_moved(Engine& e, int32_t y) {
  MenuBarState& mb = e.app.menu_bar;
  // This works only in full screen with a menu bar. Rows 0 to 19 show the bar and lower rows hide
  // it.
  if (!e.platform.fullscreen() || mb.no_menu) return;
  bool show = y < kMenuHotRows;
  // When visibility is unchanged there is no republish, so ordinary pointer movement does not
  // rebuild the menu.
  if (show == !mb.hidden) return;
  mb.hidden = !show;
  publish_menu(e);
}

void menu_alt_released(Engine& e) {
  MenuBarState& mb = e.app.menu_bar;
  if (!e.platform.fullscreen() || mb.no_menu || !mb.hidden) return;
  mb.hidden = false;
  publish_menu(e);
}

}  // namespace kv
