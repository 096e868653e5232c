// The right-click action and the menu: the right-click modes, the menu of script-given items, the
// action each item runs, restoring the screen afterwards, and the window erase.
#include "player/rmenu.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "app/window_proc.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/scene.h"
#include "player/lookback.h"
#include "persist/save_game.h"
#include "text/selection.h"
#include "player/rmenu_internal.h"
#include "player/screen_text.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "sound/sound.h"
#include "text/glyph.h"
#include "text/text_window.h"

namespace kv {

namespace {

using platform::Key;
using platform::MsgId;

// Clears the menu-in-progress flag on every way out.
struct InProgress {
  // Setting the flag in the constructor and clearing it in the destructor keeps it right on every
  // return path; while it is set, both entry points below refuse to start again.
  RightClickMenuState& m;
  explicit InProgress(RightClickMenuState& s) : m(s) { m.in_progress = true; }
  ~InProgress() { m.in_progress = false; }
};

void show_screen_at_once(Engine& e) {
  add_dirty_all(e);
  compose(e, nullptr);
  display(e, 1, 0, "", nullptr);
}

void backup_layers(Engine& e) {
  RightClickMenuState& m = e.menus.rmenu;
  m.colour_backup = e.text.colour_layer;
  m.alpha_backup = e.text.alpha_layer;
}

void restore_layers(Engine& e) {
  RightClickMenuState& m = e.menus.rmenu;
  // Each backup is copied back only when its size still matches, so a backup taken before a layer
  // changed size is dropped.
  if (m.colour_backup.width == e.text.colour_layer.width && m.colour_backup.height == e.text.colour_layer.height)
    e.text.colour_layer = m.colour_backup;
  if (m.alpha_backup.size() == e.text.alpha_layer.size()) e.text.alpha_layer = m.alpha_backup;
}

void stop_all_sound(Engine& e) { sound_stop_for_load(e); }

void set_chips_visible(Engine& e, bool visible) {
  for (int32_t n : e.text.window_chips) {
    // Chip numbers outside the sprite list are skipped; each changed sprite's area is marked for
    // redrawing.
    if (n < 0 || n >= int32_t(e.graphics.sprites.size())) continue;
    e.graphics.sprites[size_t(n)].visible = visible ? 1 : 0;
    add_sprite_area(e, n);
  }
}

// The game's own window effect is used here, while show_screen_at_once always uses effect 1 with
// no duration.
void show_with_window_effect(Engine& e) {
  add_dirty_all(e);
  compose(e, nullptr);
  const EffectDef& fx = e.graphics.window_effect;
  display(e, fx.type, fx.duration, fx.image, nullptr);
}

enum class Next { Leave, Menu };

// The confirmation question of an action, in the game's code page.
std::string question(Engine& e, std::string_view cn, std::string_view ja, const std::string& label = {}) {
  std::string q = engine_text(e, cn, ja);
  // Only the first "%s" is replaced, so a question with label L becomes L followed by the rest of
  // the text.
  size_t at = q.find("%s");
  if (at != std::string::npos) q.replace(at, 2, label);
  return q;
}

// from_systemcall tells one action run by systemcall apart from the right-click menu, which loops
// over choices.
struct MenuRun {
  Engine& e;
  RightClickMenuState& m;
  bool from_systemcall;
  bool hid_window = false;     // a system call showed the window for a screen
  bool window_was_shown = false;

  // Puts the text layers back and shows the screen at once.
  void restore_screen() {
    // The window state is put back only when before_screen recorded it during this run.
    if (from_systemcall && hid_window) {
      e.text.window_shown = window_was_shown;
      e.text.window_visible = window_was_shown;
    }
    restore_layers(e);
    show_screen_at_once(e);
  }

  void before_screen() {
    // hid_window is set only once, so window_was_shown keeps the state from before the first
    // screen even when a second screen follows.
    if (from_systemcall && !hid_window) {
      hid_window = true;
      window_was_shown = e.text.window_shown;
    }
    clear_text_layers(e);
  }

  Next run(MenuAction a) {
    TextState& t = e.text;
    switch (a) {
      case MenuAction::Lookback:
        show_screen_at_once(e);
        if (from_systemcall) {
          run_lookback(e);
        } else {
          restore_layers(e);
          // From the menu, the layers are restored before the lookback starts, and the screen is
          // shown again when it returns 0.
          if (run_lookback(e) == 0) show_screen_at_once(e);
        }
        return Next::Leave;
      case MenuAction::WindowErase:
        if (!from_systemcall) {
          restore_layers(e);
          // From the menu, a window that is already hidden is not erased; the screen is only
          // restored.
          if (!t.window_shown) {
            show_screen_at_once(e);
            return Next::Leave;
          }
        }
        window_erase(e);
        return Next::Leave;
      case MenuAction::Load:
        before_screen();
        while (true) {
          std::string label;
          int32_t slot = save_load_screen(e, false, &label);
          if (slot < 0) {
            restore_screen();
            return Next::Leave;
          }
          int32_t yes = yes_no_box(e, question(e, "要读取%s吗？确定吗？", "%sをロードしますか？", label));
          // A "no" answer goes back to the slot screen, and cancelling that screen restores the
          // picture.
          if (yes != 1) continue;
          if (load_game(e, slot + 1)) {
            // A successful load sets just_loaded so that wait_must_end reports true; after a
            // failed load the screen is put back instead.
            m.just_loaded = true;
          } else {
            restore_screen();
          }
          return Next::Leave;
        }
      case MenuAction::Save:
        before_screen();
        while (true) {
          std::string label;
          int32_t slot = save_load_screen(e, true, &label);
          if (slot < 0) break;
          int32_t yes = yes_no_box(e, question(e, "要保存到%s吗？确定吗？", "%sにセーブしますか？", label));
          if (yes != 1) continue;
          // The save writes the restored layers' page, not the screens' cleared one.
          restore_layers(e);
          // The screen takes the 1-based slot number, so index 0 is save file 1.
          save_game(e, slot + 1);
          break;
        }
        // This is reached after a save, and also after cancelling the slot screen.
        restore_screen();
        return Next::Leave;
      case MenuAction::Reset:
        clear_text_layers(e);
        if (yes_no_box(e, question(e, "确定要重置吗？", "リセットしますか？")) == 1) {
          stop_all_sound(e);
          e.app.reset_request = true;
          return Next::Leave;
        }
        // When the answer is not yes, a systemcall run restores the screen, while the menu returns
        // to its list of items.
        if (from_systemcall) {
          restore_screen();
          return Next::Leave;
        }
        return Next::Menu;
      case MenuAction::Skip:
        // The skip is only posted as a command for the message loop to handle; nothing is skipped
        // here.
        e.platform.queue().post({MsgId::Command, kCmdSkip, 0, 0});
        restore_layers(e);
        show_screen_at_once(e);
        return Next::Leave;
      case MenuAction::SaveDialog:
      case MenuAction::LoadDialog: {
        // The list dialog of old save files: it only ever shows an empty list, so OK and Cancel
        // both just close it.
        const bool save = a == MenuAction::SaveDialog;
        e.platform.message_box(save ? "存档菜单" : "读档菜单", save ? "存档" : "读档", platform::BoxButtons::OkCancel,
                               platform::BoxIcon::None);
        restore_screen();
        return Next::Leave;
      }
      case MenuAction::Clear:
        new_page(e);
        // Unlike the other actions, the screen is not restored here: a new page starts with the
        // window hidden.
        hide_text_window(e, true);
        return Next::Leave;
      case MenuAction::ResetDialog:
        // This uses the platform's message box, not the yes/no box drawn in the game picture.
        if (e.platform.message_box("回到标题", "要回到标题画面吗？确定吗？", platform::BoxButtons::YesNo,
                                   platform::BoxIcon::Question) == platform::BoxAnswer::Yes) {
          stop_all_sound(e);
          e.app.reset_request = true;
        } else {
          restore_screen();
        }
        return Next::Leave;
      case MenuAction::End:
        clear_text_layers(e);
        if (yes_no_box(e, question(e, "确定要退出吗？", "終了しますか？")) == 1) {
          e.app.quit = true;
          request_exit(e, 0);
        }
        // After a yes, quit is set; from the menu, the returned Next::Menu leads to the loop's
        // quit check after the next selection.
        if (from_systemcall) {
          restore_screen();
          return Next::Leave;
        }
        return Next::Menu;
    }
    return Next::Leave;
  }

  void menu() {
    while (true) {
      clear_text_layers(e);
      std::vector<std::string> captions;
      for (const RightClickItem& it : m.items) captions.push_back(it.caption);
      int32_t chosen = run_selection_menu(e, captions);
      if (e.app.quit) return;
      // A cancelled selection (-1) or any index outside the items restores the screen and leaves
      // the menu.
      if (chosen < 0 || chosen >= int32_t(m.items.size())) {
        restore_screen();
        return;
      }
      // Next::Menu brings the list back; the captions are rebuilt and the layers cleared on each
      // pass.
      if (run(m.items[size_t(chosen)].action) == Next::Leave) return;
    }
  }
};

// A reset request or a finished load means the wait that called us must end.
bool wait_must_end(Engine& e) {
  return e.app.reset_request || e.menus.rmenu.just_loaded;
}

}  // namespace

void window_erase(Engine& e) {
  TextState& t = e.text;
  t.window_visible = false;
  t.window_shown = false;
  set_chips_visible(e, false);
  // The flags and the chips are cleared first, so the composed picture no longer contains the
  // window.
  show_with_window_effect(e);
  {
    // Any click, Space (a click) or Escape brings the window back.
    ModalSetup setup;
    setup.drop_presses = true;
    setup.right_click_cancels = setup.escape_cancels = true;
    ModalInput input(e, setup);
    while (!e.app.quit) {
      const ModalEventKind got = input.next().kind;
      animation_tick(e);
      if (got == ModalEventKind::Click || got == ModalEventKind::Cancel) break;
    }
  }
  while (key_held(e, Key::Space) && !e.app.quit) pump_or_idle(e);
  input_clear_clicks(e.app.input);
  // Stored clicks and pending left-button releases are dropped, so the click that brought the
  // window back does not also advance the text.
  e.platform.queue().remove_all(MsgId::LButtonUp);
  set_chips_visible(e, true);
  t.window_visible = true;
  show_with_window_effect(e);
  // window_visible is set before the effect so the window is composed; window_shown is only set
  // after it has been shown.
  t.window_shown = true;
}

bool right_click_action(Engine& e) {
  RightClickMenuState& m = e.menus.rmenu;
  ScriptState& s = e.script;
  // Nothing happens during a menu already in progress, while right-click is disabled, or when
  // there is no rgosub routine and the mode is Off.
  if (m.in_progress || !m.enabled) return false;
  if (!s.rclick_gosub && m.mode == RightClickMode::Off) return false;
  InProgress guard(m);
  // Clearing just_loaded here means a flag left from an earlier run cannot end this wait.
  m.just_loaded = false;
  // An rgosub routine takes precedence over any mode: the current position is pushed as a return
  // frame, and control jumps to the routine's label.
  if (s.rclick_gosub) {
    if (s.depth >= kCallStackSize)
      script_error(e, "スタックエラー", "rgosub処理のせいでスタックが溢れました。");
    s.rclick_routine_active = true;
    push_call_frame(e, s.pos);
    jump_to_label(e, s.rclick_label);
    // Returning true ends the wait, so the script goes on at the routine.
    return true;
  }
  switch (m.mode) {
    case RightClickMode::Lookback: run_lookback(e); break;
    case RightClickMode::Menu: {
      backup_layers(e);
      MenuRun run{e, m, false};
      run.menu();
      break;
    }
    case RightClickMode::WindowErase:
      if (e.text.window_shown) window_erase(e);
      break;
    case RightClickMode::Off: break;
  }
  // The menu's Next result is dropped; only a reset request or a load decides whether the wait
  // ends.
  return wait_must_end(e);
}

bool system_call(Engine& e, MenuAction action) {
  RightClickMenuState& m = e.menus.rmenu;
  // Neither enabled nor mode is checked here: the action runs whatever the right-click settings
  // are.
  if (m.in_progress) return false;
  InProgress guard(m);
  m.just_loaded = false;
  backup_layers(e);
  MenuRun run{e, m, true};
  // The returned Next is ignored; each action already restores the screen for systemcall runs
  // before it leaves.
  run.run(action);
  return wait_must_end(e);
}

}  // namespace kv
