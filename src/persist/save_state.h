// State of the save files and the global files: the snapshot of the last save point, the save
// folder, the save commands' flags, the read history and the switches of the global files.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "persist/atomic_file.h"

namespace kv {

struct SavePoint;

constexpr int32_t kErrorSaveSlot = 999;

// The player's settings as the environment file holds them.
struct EnvData {
  int32_t fullscreen = 0, sound_on = 1, text_speed = 1, click_page = 0;
  std::string font_face;
  int32_t cd_on = 1;
  std::string cd_drive;
  int32_t voice_att = 0, effect_att = 0, music_att = 0;
  int32_t read_skip = 1, ducking = 0;
  std::string save_dir;
  int32_t auto_time = 0;
};

struct SaveState {
  // The last save point, and the lookback and position part of a saved game that the first save
  // after it was taken appended (later saves from the same point write the same).
  std::shared_ptr<const SavePoint> point;
  std::string tail;
  bool finalised = false;
  // Some elements before which a save point falls cannot change what the snapshot holds in a way
  // the next element's save point would not also hold; the run loop then only marks it as due, and
  // a save taken meanwhile (an error save) serialises the state first.
  bool point_due = false;

  std::string save_dir;    // `savedir`, as the script gave it (no trailing '\'); empty: none
  bool error_save = false; // `errorsave`
  std::string load_gosub;  // `loadgosub` label; empty: none
  bool loaded = false;     // a load moved the script position (the text being shown is abandoned)

  // Where save and global files go when `savedir` names none; computed on first use.
  std::string base_folder;

  // Read history (`kidokuskip`) and the switches of the global files.
  bool global_on = false;  // `globalon`
  bool file_log_on = false;   // `filelog`
  bool label_log_on = false;  // `labellog`

  // Tests stop the file writer at a chosen step, as a crash would.
  WriteFault write_fault;
};

}  // namespace kv
