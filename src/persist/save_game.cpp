// Save points, saving and loading a slot, and what the save screens read of a slot.
#include "persist/save_game.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "engine/engine.h"
#include "graphics/bmp_file.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "persist/atomic_file.h"
#include "persist/byte_io.h"
#include "persist/save_paths.h"
#include "persist/save_point.h"
#include "persist/snapshot.h"
#include "script/error_report.h"
#include "script/loader.h"

namespace kv {
namespace {

const char* const kDamagedTitle = "エラー";
const char* const kDamagedText = "存档数据已损坏。";

// The lookback and the position of the last save point as they are now.
std::string fresh_tail(Engine& e) {
  SaveData tail;
  capture_tail(e, e.persist.saves.point->pos, tail);
  std::string bytes;
  encode_snapshot_tail(tail, bytes);
  return bytes;
}

// The saved game a save writes: the last point with the lookback the first save from it appended.
std::string game_to_save(Engine& e) {
  SaveState& s = e.persist.saves;
  const SavePointRef point = current_save_point(e);
  if (!s.finalised) {
    s.tail = fresh_tail(e);
    s.finalised = true;
  }
  return encode_save_point(*point) + s.tail;
}

bool write_slot_files(Engine& e, int32_t slot, std::string_view bytes) {
  SaveState& s = e.persist.saves;
  const std::string path = save_path(e, save_file_name(slot));
  if (!make_folders_for(path)) return false;
  if (!write_file_atomic(path, bytes, &s.write_fault)) return false;
  const std::string shot = save_path(e, screenshot_file_name(slot));
  if (e.graphics.background_name == "*bgcpy") {
    write_file_atomic(shot, encode_bmp(e.graphics.background), &s.write_fault);
  } else {
    std::error_code ec;
    std::filesystem::remove(shot, ec);
  }
  return true;
}

}  // namespace

void refuse_damaged(Engine& e) { e.platform.message_box(kDamagedTitle, kDamagedText, platform::BoxButtons::Ok, platform::BoxIcon::Error); }

void take_save_point(Engine& e) {
  SaveState& s = e.persist.saves;
  s.point = capture_save_point(e, e.script.pos, s.point.get());
  for (ArrayVar& a : e.vars.arrays) a.data.clear_marks();
  s.finalised = false;
  s.tail.clear();
  s.point_due = false;
}

SavePointRef current_save_point(Engine& e) {
  SaveState& s = e.persist.saves;
  if (s.point_due || !s.point) take_save_point(e);
  return s.point;
}

std::string save_point_tail(Engine& e) {
  const SaveState& s = e.persist.saves;
  current_save_point(e);
  return s.finalised ? s.tail : fresh_tail(e);
}

void note_save_point(Engine& e, bool element_can_wait) {
  if (element_can_wait) take_save_point(e);
  else e.persist.saves.point_due = true;
}

bool save_game(Engine& e, int32_t slot) {
  const bool ok = write_slot_files(e, slot, game_to_save(e));
  e.script.result_value = ok ? 0 : 1;
  return ok;
}

bool save_game_with_string(Engine& e, int32_t slot, std::string_view text) {
  // The string goes into the same single write, so the file never lacks it after a crash.
  std::string bytes = game_to_save(e);
  bytes += '"';
  bytes += text;
  bytes += "\"*";
  const bool ok = write_slot_files(e, slot, bytes);
  e.script.result_value = ok ? 0 : 1;
  return ok;
}

bool load_game(Engine& e, int32_t slot) {
  const std::string path = save_path(e, save_file_name(slot));
  std::string bytes;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!read_file_bytes(path, bytes)) {
    refuse_damaged(e);
    return false;
  }
  return load_game_bytes(e, bytes, slot);
}

bool load_game_bytes(Engine& e, const std::string& bytes, int32_t slot) {
  SaveState& s = e.persist.saves;
  // Everything is read and checked before anything changes, so a refused file leaves the game as it
  // was (its save point too: a save after a refused load writes what it would have written before).
  SaveData d = decode_save(bytes, e.vars.border, declared_array_sizes(e));
  const int32_t pos = d.has_position ? find_saved_position(e, d.lines, d.colons) : -1;
  if ((d.version != 0 && d.version != 1) || d.stack.size() > size_t(kCallStackSize) || pos < 0) {
    refuse_damaged(e);
    return false;
  }
  sound_stop_for_load(e);
  apply_state(e, d, slot);
  sound_restart_after_load(e, d.sound);
  ScriptState& sc = e.script;
  sc.pos = pos;
  // The loaded call stack holds no right-click routine and no wait it interrupted.
  sc.rclick_routine_active = false;
  sc.rclick_interrupted = ScriptState::InterruptedWait::None;
  sc.resume_text.clear();
  sc.resume_pos = -1;
  // The whole screen is composed again and shown at once.
  add_dirty_all(e);
  show_with_effect(e, 1, 0, "");
  e.text.buttons.clear();
  take_save_point(e);
  s.loaded = true;
  if (!s.load_gosub.empty()) {
    if (stack_full(e)) script_error(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
    push_call_frame(e, sc.pos);
    jump_to_label(e, s.load_gosub);
  }
  return true;
}

std::string save_point_bytes(Engine& e) {
  const SavePointRef point = current_save_point(e);
  return encode_save_point(*point) + save_point_tail(e);
}

bool restore_save_point(Engine& e, std::string_view bytes) {
  return load_game_bytes(e, std::string(bytes), -1);
}

SaveSlotInfo read_save_slot_info(Engine& e, int32_t slot) {
  SaveSlotInfo info;
  const std::string path = save_path(e, save_file_name(slot));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return info;
  info.exists = true;
  // Readable: a saved game this engine can read back (not cut short, not some other file).
  std::string bytes;
  if (read_file_bytes(path, bytes)) {
    const SaveData d = decode_save(bytes, e.vars.border, declared_array_sizes(e));
    info.readable = (d.version == 0 || d.version == 1) && d.has_position;
  }
  std::time_t when = st.st_mtime;
  std::tm tm {};
  if (localtime_r(&when, &tm)) {
    info.year = tm.tm_year + 1900;
    info.month = tm.tm_mon + 1;
    info.day = tm.tm_mday;
    info.hour = tm.tm_hour;
    info.minute = tm.tm_min;
  }
  return info;
}

void error_save(Engine& e) {
  if (!e.persist.saves.error_save) return;
  save_game(e, kErrorSaveSlot);
}

}  // namespace kv
