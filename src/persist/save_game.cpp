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

// Blocks S to U, appended by the first save from a snapshot.
void finalise_snapshot(Engine& e) {
  SaveState& s = e.persist.saves;
  if (s.finalised) return;
  SaveData tail;
  capture_tail(e, s.point_pos, tail);
  encode_snapshot_tail(tail, s.snapshot);
  s.finalised = true;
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
  s.point_pos = e.script.pos;
  s.finalised = false;
  s.point_due = false;
  s.has_point = true;
  // The arrays (up to millions of elements) go from the engine's storage into the snapshot in one
  // copy each, between the fields before and after them.
  std::string rest;
  s.snapshot.clear();
  encode_snapshot_around_arrays(capture_state(e, false), s.snapshot, rest);
  size_t elements = 0;
  for (const ArrayVar& a : e.vars.arrays) elements += a.data.size();
  s.snapshot.reserve(s.snapshot.size() + elements * 4 + rest.size());
  for (const ArrayVar& a : e.vars.arrays) append_i32s(s.snapshot, a.data.data(), a.data.size());
  s.snapshot += rest;
}

void note_save_point(Engine& e, bool element_can_wait) {
  if (element_can_wait) take_save_point(e);
  else e.persist.saves.point_due = true;
}

bool save_game(Engine& e, int32_t slot) {
  SaveState& s = e.persist.saves;
  if (s.point_due || !s.has_point) take_save_point(e);
  finalise_snapshot(e);
  const bool ok = write_slot_files(e, slot, s.snapshot);
  e.script.result_value = ok ? 0 : 1;
  return ok;
}

bool save_game_with_string(Engine& e, int32_t slot, std::string_view text) {
  SaveState& s = e.persist.saves;
  if (s.point_due || !s.has_point) take_save_point(e);
  finalise_snapshot(e);
  // The string goes into the same single write, so the file never lacks it after a crash.
  std::string bytes = s.snapshot;
  bytes += '"';
  bytes += text;
  bytes += "\"*";
  const bool ok = write_slot_files(e, slot, bytes);
  e.script.result_value = ok ? 0 : 1;
  return ok;
}

bool load_game(Engine& e, int32_t slot) {
  SaveState& s = e.persist.saves;
  s.finalised = false;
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
  s.finalised = false;
  // Everything is read and checked before anything changes, so a refused file leaves the game as it was.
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
  SaveState& s = e.persist.saves;
  if (s.point_due || !s.has_point) take_save_point(e);
  if (s.finalised) return s.snapshot;  // a save already appended the tail
  std::string bytes = s.snapshot;
  SaveData tail;
  capture_tail(e, s.point_pos, tail);
  encode_snapshot_tail(tail, bytes);
  return bytes;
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
