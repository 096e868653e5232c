// Commands of the right-click menu and the save/load screens.
#include <algorithm>
#include <cctype>

#include "engine/engine.h"
#include "app/window_proc.h"
#include "player/rmenu.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/run_loop.h"
#include "script/token.h"

namespace kv {

namespace {

struct Keyword {
  const char* word;
  int32_t code;
};

// A keyword written bare (`save`) or as a string ("save"), lower-cased.
std::string read_keyword(Engine& e) {
  // A quote, a backquote or '$' starts a string form; otherwise letters, digits and '_' are read
  // as a bare word.
  char c = skip_blanks(e);
  std::string word;
  if (c == '"' || c == '`' || c == '$') {
    word = read_string(e);
  } else {
    ScriptState& s = e.script;
    while (std::isalnum(uint8_t(s.buffer[size_t(s.pos)])) || s.buffer[size_t(s.pos)] == '_') word += s.buffer[size_t(s.pos++)];
    skip_blanks(e);
  }
  // The word is lower-cased so that "SAVE" and save both match the tables, which hold lower-case
  // words.
  for (char& ch : word) ch = char(std::tolower(uint8_t(ch)));
  return word;
}

// A word that is not in the table gives -1, and the callers turn that into a script error.
int32_t find_keyword(const std::string& word, std::initializer_list<Keyword> table) {
  for (const Keyword& k : table)
    if (word == k.word) return k.code;
  return -1;
}

void set_mode(Engine& e, RightClickMode mode) {
  e.menus.rmenu.mode = mode;
  // right_click_action checks rclick_gosub before the mode, so it must be cleared for the new mode
  // to take effect.
  e.script.rclick_gosub = false;  // the modes replace the `rgosub` routine
}

}  // namespace

void cmd_rmenu(Engine& e) {
  // The items are collected in a local list and replace the old ones only after the whole list has
  // been read.
  std::vector<RightClickItem> items;
  do {
    RightClickItem it;
    it.caption = read_string(e);
    read_comma(e);
    int32_t code = find_keyword(read_keyword(e), {{"lookback", 0}, {"lookback2", 8}, {"windowerase", 1},
                                                  {"reset", 4}, {"resetdlg", 9}, {"skip", 5}, {"load", 2},
                                                  {"save", 3}, {"end", 10}});
    if (code < 0) script_error(e, "エラー", "rmenu命令へのパラメータが間違っています。");
    // The count is checked before the push, so the item one past the limit is the one that raises
    // the error.
    if (items.size() >= size_t(kMaxRightClickItems)) script_error(e, "エラー", "rmenu命令の項目は50個までです。");
    it.action = MenuAction(code);
    items.push_back(std::move(it));
  } while (read_optional_comma(e));
  e.menus.rmenu.items = std::move(items);
  set_mode(e, RightClickMode::Menu);
}

void cmd_rlookback(Engine& e) { set_mode(e, RightClickMode::Lookback); }
void cmd_roff(Engine& e) { set_mode(e, RightClickMode::Off); }
// Any nonzero number turns right-click on; 0 turns it off.
void cmd_rmode(Engine& e) { e.menus.rmenu.enabled = read_number(e) != 0; }

void cmd_savename(Engine& e) {
  RightClickMenuState& m = e.menus.rmenu;
  m.save_title = read_string(e);
  read_comma(e);
  m.load_title = read_string(e);
  read_comma(e);
  m.slot_word = read_string(e);
}

void cmd_savenumber(Engine& e) {
  // Only 1 to 20 slots have numbers and fit the screen.
  e.menus.rmenu.slots = std::clamp(read_number(e), 1, kMaxSaveSlots);
}

void cmd_systemcall(Engine& e) {
  const std::string word = read_keyword(e);
  if (word == "rmenu") {
    // As if the player had right-clicked; right-click enable only holds back the player's clicks.
    RightClickMenuState& m = e.menus.rmenu;
    // The player's enabled setting is saved, forced on for the call, and then put back.
    bool enabled = m.enabled;
    m.enabled = true;
    right_click_action(e);
    m.enabled = enabled;
  } else if (word == "automode") {
    e.platform.queue().post({platform::MsgId::Command, kCmdAutoMode, 0, 0});
  } else {
    int32_t code = find_keyword(word, {{"lookback", 0}, {"windowerase", 1}, {"reset", 4}, {"resetdlg", 9}, {"skip", 5},
                                       {"load", 2}, {"save", 3}, {"loaddlg", 7}, {"savedlg", 6}});
    if (code < 0) script_error(e, "エラー", "systemcall命令へのパラメータが間違っています。");
    // savedlg and loaddlg accept an optional string after a comma; it is read and then ignored.
    if ((code == 6 || code == 7) && read_optional_comma(e)) read_string(e);
    system_call(e, MenuAction(code));
  }
  // A reset request is handled here at once by restarting the game, and the flag is cleared first.
  if (e.app.reset_request) {
    e.app.reset_request = false;
    game_start(e);
  }
  // No wait is running that could end on just_loaded, so the flag is cleared here so that it does
  // not reach a later wait.
  e.menus.rmenu.just_loaded = false;
}

}  // namespace kv
