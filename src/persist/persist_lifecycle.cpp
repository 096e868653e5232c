// The persistence subsystem's part in the engine's lifecycle (the steps are ordered in
// app/lifecycle.cpp): the saved-game bookkeeping at game start, and the right-click menu's and the
// lookback viewer's defaults. The global files have their own steps in global_files.h.
#include "app/engine.h"
#include "persist/lookback.h"
#include "persist/player_menus.h"
#include "persist/save_game.h"
#include "persist/screen_text.h"

namespace kv {

void saves_game_start(Engine& e) {
  // The first element of a new game records a save point; no saved game has been loaded into it.
  e.script.save_point_request = true;
  e.persist.saves.loaded = false;
}

void player_menus_reinit_defaults(Engine& e) {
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

void player_menus_game_start(Engine& e) {
  e.persist.menus.rmenu.enabled = true;
  e.persist.menus.rmenu.just_loaded = false;
}

}  // namespace kv
