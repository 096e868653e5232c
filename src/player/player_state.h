// State of the player layer: the features a player of today expects on top of the game (quick save
// and load, rollback, indicators, the hidden text window, screenshots, the gamepad). The game's script
// never reads or writes any of it.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "platform/keys.h"

namespace kv {

struct PlayerSettings {
  bool quick_save = true;   // F5 / F9
  bool rollback = true;     // Backspace, the left shoulder
  bool indicators = true;   // skip/auto mark, wait mark, notes
  bool hide_window = true;  // H, the middle button
  bool screenshot = true;   // F12
  bool gamepad = true;
  bool speech = false;
  int32_t rollback_pages = 100;
  std::array<platform::PadAction, size_t(platform::PadButton::Count)> pad{};  // see default_pad_map()
};

// The wait of the game that is running now: the player's keys act inside it.
enum class PlayerWait : uint8_t { None, Click, Selection, Button };

// A request a key made; the running wait carries it out, since loading a game or hiding the window
// must happen where the wait can end cleanly.
enum class PlayerRequest : uint8_t { None, QuickLoad, Rollback, Forward, HideWindow };

struct SavePoint;

// One page top kept for rollback: the save point there (to tell pages apart; after going back to the
// page, the one the load took), the point to go back to with the lookback and position part of its
// saved game, and the memory the page holds beyond the page before it.
struct RollbackPage {
  std::shared_ptr<const SavePoint> point;
  std::shared_ptr<const SavePoint> game;
  std::string tail;
  size_t memory = 0;
};

struct RollbackState {
  std::deque<RollbackPage> pages;
  size_t current = 0;  // the page shown now (valid when pages is not empty)
  // The pages hold at most this much memory together (they share what did not change between them,
  // so only a game that rewrites large arrays on every page reaches it); the oldest go first, the
  // page shown and the one before it always stay.
  size_t memory_limit = size_t(256) << 20;
};

// What the window draws over the game picture, and where it drew it last.
struct OverlayState {
  std::string note;  // UTF-8; shown until note_until
  uint32_t note_until = 0;
  bool wait_mark = false;  // a click wait without a cursor of the game's
  int32_t wait_x = 0, wait_y = 0;
  std::string shown_key;  // what was drawn last, to notice a change
  std::vector<std::array<int32_t, 4>> shown;  // x, y, w, h of what was drawn last
  Surface frame;  // the window's picture with the marks, the source of their presents
};

struct PlayerState {
  PlayerSettings settings;
  bool overlay_on = false;  // the window draws marks (windowed runs; tests may turn it on)
  PlayerWait wait = PlayerWait::None;
  PlayerRequest request = PlayerRequest::None;
  RollbackState rollback;
  OverlayState overlay;
  std::string spoken_page;  // the page text spoken so far (game code page)
};

}  // namespace kv
