/*
 * Hooks the right-click menu and the lookback viewer into the lifecycle. The default buttons load
 * at process start, every default is reset at re-initialisation, and each game start re-enables
 * the menu.
 */
#include "app/engine.h"
#include "persist/lookback.h"
#include "persist/player_menus.h"
#include "persist/screen_text.h"

namespace kv {

namespace {

// Every default of the menus and the lookback viewer (start-up and `definereset`).
void reinit_defaults(Engine& e) {
  // The menu returns to window-erase mode with no items and nine slots; its titles and slot word
  // come from engine_text.
  RightClickMenuState& m = e.persist.menus.rmenu;
  m.mode = RightClickMode::WindowErase;
  m.items.clear();
  m.slots = 9;
  m.save_title = engine_text(e, "＜存档＞", "＜セーブ＞");
  m.load_title = engine_text(e, "＜读档＞", "＜ロード＞");
  m.slot_word = engine_text(e, "しおり", "书签");
  m.in_progress = false;
  m.just_loaded = false;
  e.script.rclick_gosub = false;
  LookbackViewState& v = e.persist.menus.lookback;
  v.r = 255;
  v.g = 255;
  v.b = 64;
  v.sprite_mode = false;
  v.page_voice.clear();
  v.active = false;
  e.text.lookback.max_pages = 16;
}

// The menu's enabled flag is not touched by the defaults reset; only this game-start step sets it.
void game_start(Engine& e) {
  e.persist.menus.rmenu.enabled = true;
  e.persist.menus.rmenu.just_loaded = false;
}

}  // namespace

void install_player_menus(Engine& e) {
  e.hooks.process_start.push_back(lookback_load_default_buttons);
  e.hooks.reinit_defaults.push_back(reinit_defaults);
  e.hooks.game_start.push_back(game_start);
}

}  // namespace kv
