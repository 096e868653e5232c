// Handlers of the save and global-file commands: they read their arguments and call the operations
// of save_game.h and global_files.h.
#include "engine/engine.h"
#include "persist/atomic_file.h"
#include "persist/global_files.h"
#include "persist/save_format.h"
#include "persist/save_game.h"
#include "persist/save_paths.h"
#include "script/error_report.h"
#include "script/readers.h"

namespace kv {
namespace {

void read_save_time(Engine& e, bool with_year) {
  const int32_t slot = read_number(e);
  static const char* const kTexts[2][5] = {
      {"savedateの第二引数は数字変数です。", "savedateの第三引数は数字変数です。", "savedateの第四引数は数字変数です。",
       "savedateの第五引数は数字変数です。", ""},
      {"savedate2の第二引数は数字変数です。", "savedate2の第三引数は数字変数です。",
       "savedate2の第四引数は数字変数です。", "savedate2の第五引数は数字変数です。",
       "savedate2の第六引数は数字変数です。"}};
  const int count = with_year ? 5 : 4;
  int32_t vars[5];
  for (int k = 0; k < count; ++k) {
    read_comma(e);
    vars[k] = read_num_target(e, "構文エラー", kTexts[with_year][k]);
  }
  const SaveSlotInfo info = read_save_slot_info(e, slot);
  const int32_t* v = vars;
  if (!info.exists) {
    // Only the month tells that the slot is empty.
    store_num(e, v[with_year ? 1 : 0], 0);
    return;
  }
  if (with_year) store_num(e, *v++, info.year - 1900);
  store_num(e, v[0], info.month);
  store_num(e, v[1], info.day);
  store_num(e, v[2], info.hour);
  store_num(e, v[3], info.minute);
}

// The folder name without one trailing '\' (a '\' that is the second byte of a double-byte
// character stays).
std::string strip_trailing_separator(const Engine& e, std::string dir) {
  bool last_is_trail = false;
  for (size_t k = 0; k < dir.size(); ++k) {
    if (size_t n = e.codepage.char_length(dir, k); n > 1) {
      k += n - 1;
      last_is_trail = k + 1 == dir.size();
    } else {
      last_is_trail = false;
    }
  }
  if (!dir.empty() && dir.back() == '\\' && !last_is_trail) dir.pop_back();
  return dir;
}

}  // namespace

void cmd_savegame(Engine& e) { save_game(e, read_number(e)); }

void cmd_savegame2(Engine& e) {
  const int32_t slot = read_number(e);
  read_comma(e);
  const std::string text = read_string(e);
  save_game_with_string(e, slot, text);
}

void cmd_loadgame(Engine& e) { load_game(e, read_number(e)); }

void cmd_loadgosub(Engine& e) { e.persist.saves.load_gosub = read_label(e); }

void cmd_savefileexist(Engine& e) {
  const int32_t n = read_num_target(e, "エラー", "savefileexistの第一引数は数字変数です。");
  read_comma(e);
  const int32_t slot = read_number(e);
  store_num(e, n, read_save_slot_info(e, slot).exists ? 1 : 0);
}

void cmd_savetime(Engine& e) { read_save_time(e, false); }
void cmd_savetime2(Engine& e) { read_save_time(e, true); }

void cmd_getsavestr(Engine& e) {
  const int32_t n = read_str_target(e, "構文エラー", "getsavestrの第一引数は文字列変数です。");
  read_comma(e);
  const int32_t slot = read_number(e);
  std::string bytes, text;
  const bool found = read_file_bytes(save_path(e, save_file_name(slot)), bytes) && find_user_string(bytes, text);
  set_str_var(e, n, text);
  e.script.result_value = found ? 0 : 1;
}

void cmd_savedir(Engine& e) {
  e.persist.saves.save_dir = strip_trailing_separator(e, read_string(e));
  // The logs belong to the save folder: they start again from its files.
  e.script.file_log.clear();
  e.script.label_log.clear();
  load_logs(e);
  clear_stale_temporaries(e);
}

void cmd_saveon(Engine& e) { e.script.save_point_request = true; }

void cmd_saveoff(Engine& e) {
  // The save point stays where it was; an element skipped for it is taken now, before saving stops.
  if (e.persist.saves.point_due) take_save_point(e);
  e.script.save_point_request = false;
}

void cmd_errorsave(Engine& e) { e.persist.saves.error_save = true; }

void cmd_globalon(Engine& e) { e.persist.saves.global_on = true; }

void cmd_filelog(Engine& e) {
  e.persist.saves.file_log_on = true;
  e.script.file_log.enabled = true;
}

void cmd_labellog(Engine& e) { e.persist.saves.label_log_on = true; }

void cmd_kidokuskip(Engine& e) { start_read_history(e); }

}  // namespace kv
