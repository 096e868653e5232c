// What other subsystems may call for saved games: the save point the run loop records, saving and
// loading a slot, and what the save/load screens show of a slot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// The run loop, before an element while the text cursor is at the top of an empty page and saving
// is on: records the save point. `element_can_wait` is false for an element that can neither show
// text, move the text cursor, wait nor save (variable and control-flow commands); the snapshot is
// then only marked due, since the next element's save point supersedes it.
void note_save_point(Engine& e, bool element_can_wait = true);
// Takes the save point now: the snapshot of the current state at the current script position.
void take_save_point(Engine& e);

// Writes save<slot>.dat (and save<slot>.ss or its removal) from the save point. False when the file
// could not be written; the result value `getret` reads is 0 on success, 1 on failure.
bool save_game(Engine& e, int32_t slot);
// The same, with a user string after the saved game (`savegame2`; `getsavestr` reads it back).
bool save_game_with_string(Engine& e, int32_t slot, std::string_view text);
// Loads save<slot>.dat. True when a game was loaded (the script position moved); false when the
// file does not exist or was refused (a message box says why and nothing changed).
bool load_game(Engine& e, int32_t slot);
// Loads a saved game from its bytes (what save<slot>.dat holds) as load_game does; `slot` names the
// screenshot file a copied background comes from (-1: none).
bool load_game_bytes(Engine& e, const std::string& bytes, int32_t slot);

struct SaveSlotInfo {
  bool exists = false;
  bool readable = false;  // a complete saved game (a damaged or foreign file is not)
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;  // local time of the last write; year in full
};
SaveSlotInfo read_save_slot_info(Engine& e, int32_t slot);
// The box that says a saved game is damaged and cannot be loaded.
void refuse_damaged(Engine& e);

// The path of a file in the save folder ("save1.dat", "gloval.sav", ...); see save_paths.h.
std::string save_path(Engine& e, std::string_view file);

// A new game (the game-start routine): the first element records a save point and no saved game
// counts as loaded.
void saves_game_start(Engine& e);

// The script error report calls this before showing its message: with `errorsave` on, slot 999.
void error_save(Engine& e);

}  // namespace kv
