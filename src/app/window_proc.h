// The main window's procedure: turns messages into the input state, runs the main menu's commands,
// the 30 ms timer duties, paint and close.
#pragma once
#include "platform/message.h"

namespace kv {

struct Engine;

// Main menu command ids.
enum MenuCommand : int {
  kCmdExit = 40001,
  kCmdFullScreen = 40002,
  kCmdWindow = 40003,
  kCmdDefaultFont = 40004,
  kCmdAbout = 40005,
  kCmdSkip = 40006,
  kCmdPageDisplayOn = 40007,
  kCmdPageDisplayOff = 40008,
  kCmdSpeedSlow = 40014,
  kCmdSpeedNormal = 40015,
  kCmdSpeedFast = 40016,
  kCmdSoundOn = 40017,
  kCmdSoundOff = 40018,
  kCmdAutoMode = 40019,
  kCmdCdDrive = 40020,
  kCmdCdOn = 40021,
  kCmdCdOff = 40022,
  kCmdVolume = 40024,
  kCmdReadSkipOn = 40025,
  kCmdReadSkipOff = 40026,
  kCmdReset = 40028,
  kCmdToggleScreen = 40029,
  kCmdTextSpeedDialog = 40030,
  kCmdAutoSpeedDialog = 40031,
};

void window_proc(Engine& e, const platform::Message& m);
// The close box: asks for confirmation; on yes ends the run (throws EngineExit).
void handle_close(Engine& e);

}  // namespace kv
