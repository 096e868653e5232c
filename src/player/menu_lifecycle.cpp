// The player's menus in the engine's lifecycle (the steps are ordered in app/lifecycle.cpp): the
// right-click menu's and the lookback viewer's defaults.
#include "engine/engine.h"
#include "player/player_menus.h"
#include "player/screen_text.h"

namespace kv {

void player_menus_reinit_defaults(Engine& e) {
  RightClickMenuState& m = e.menus.rmenu;
  m.mode = RightClickMode::WindowErase;
  m.items.clear();
  m.slots = 9;
  m.save_title = engine_text(e, "＜存档＞", "＜セーブ＞");
  m.load_title = engine_text(e, "＜读档＞", "＜ロード＞");
  m.slot_word = engine_text(e, "しおり", "书签");
  m.in_progress = false;
  m.just_loaded = false;
  e.script.rclick_gosub = false;
  LookbackViewState& v = e.menus.lookback;
  v.r = 255;
  v.g = 255;
  v.b = 64;
  v.sprite_mode = false;
  v.page_voice.clear();
  v.active = false;
  e.text.lookback.max_pages = 16;
}

void player_menus_game_start(Engine& e) {
  e.menus.rmenu.enabled = true;
  e.menus.rmenu.just_loaded = false;
}

}  // namespace kv
