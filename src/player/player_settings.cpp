/*
 * Converts PlayerSettings to and from "name = value" text and moves it between memory and the
 * settings file. The defaults fill in the pad map over the struct's own defaults. The parser
 * applies only the lines it recognises over an existing value. The formatter writes every switch,
 * rollback_pages and one line per pad button. Loading parses the file when it can be read and
 * otherwise writes the current settings out. Saving creates the folders and writes the file
 * atomically.
 */
#include "player/player_settings.h"

#include <cstdlib>
#include <iterator>
#include <sstream>

#include "persist/atomic_file.h"
#include "persist/save_paths.h"

namespace kv {
namespace {

using platform::PadAction;
using platform::PadButton;

// The position in this list is the PadAction value: parsing casts the index found and formatting
// indexes by the enum, so the order must match the enum.
constexpr std::string_view kPadActionNames[] = {"none",     "click",    "rightclick", "up",   "down",    "left",
                                                "right",    "rollback", "skip",       "menu", "automode"};

// Pairs each name with a pointer to a bool member, so parsing and formatting walk one table. A new
// on/off setting needs only an entry in kSwitches.
struct Switch {
  std::string_view name;
  bool PlayerSettings::*field;
};
constexpr Switch kSwitches[] = {
    {"quick_save", &PlayerSettings::quick_save}, {"rollback", &PlayerSettings::rollback},
    {"indicators", &PlayerSettings::indicators}, {"hide_window", &PlayerSettings::hide_window},
    {"screenshot", &PlayerSettings::screenshot}, {"gamepad", &PlayerSettings::gamepad},
    {"speech", &PlayerSettings::speech},
};

// '\r' is removed only at the end, so files with CRLF line endings parse like LF ones.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int find_name(std::string_view name, const std::string_view* names, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (names[i] == name) return int(i);
  return -1;
}

}  // namespace

// Ten buttons are mapped here. Any other button keeps the array's default value.
PlayerSettings default_player_settings() {
  PlayerSettings s;
  auto& pad = s.pad;
  pad[size_t(PadButton::A)] = PadAction::Click;
  pad[size_t(PadButton::B)] = PadAction::RightClick;
  pad[size_t(PadButton::Up)] = PadAction::Up;
  pad[size_t(PadButton::Down)] = PadAction::Down;
  pad[size_t(PadButton::Left)] = PadAction::Left;
  pad[size_t(PadButton::Right)] = PadAction::Right;
  pad[size_t(PadButton::LeftShoulder)] = PadAction::Rollback;
  pad[size_t(PadButton::RightShoulder)] = PadAction::SkipHeld;
  pad[size_t(PadButton::Start)] = PadAction::Menu;
  pad[size_t(PadButton::Back)] = PadAction::AutoMode;
  return s;
}

std::string player_settings_path() {
  const std::string base = xdg_folder("XDG_CONFIG_HOME", ".config");
  // An empty base gives an empty path, which load and save treat as having no file.
  return base.empty() ? base : base + "/kalvoret/player.ini";
}

void parse_player_settings(std::string_view text, PlayerSettings& s) {
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line with no newline is still handled, and after it the rest becomes empty.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    // "pad.A = click" looks up button "A" and action index 1. An unknown button (Count) or an
    // unknown action (−1) drops the line.
    if (name.substr(0, 4) == "pad.") {
      PadButton b = platform::pad_button_from_name(name.substr(4));
      int a = find_name(value, kPadActionNames, std::size(kPadActionNames));
      if (b != PadButton::Count && a >= 0) s.pad[size_t(b)] = PadAction(a);
      continue;
    }
    if (name == "rollback_pages") {
      // atoi gives 0 for text that is not a number, so "abc" is ignored like any value outside
      // 1…1000. "50" sets 50.
      int n = std::atoi(std::string(value).c_str());
      if (n >= 1 && n <= 1000) s.rollback_pages = n;
      continue;
    }
    // A value outside both word lists leaves the switch unchanged. With a name given twice, the
    // later line wins.
    for (const Switch& sw : kSwitches)
      if (sw.name == name) {
        if (value == "on" || value == "1" || value == "yes" || value == "true") s.*sw.field = true;
        else if (value == "off" || value == "0" || value == "no" || value == "false") s.*sw.field = false;
      }
  }
}

std::string format_player_settings(const PlayerSettings& s) {
  std::ostringstream out;
  out << "# Kalvoret player settings (every game). Switches: on / off.\n";
  for (const Switch& sw : kSwitches) out << sw.name << " = " << (s.*sw.field ? "on" : "off") << "\n";
  out << "# Pages kept for rollback.\nrollback_pages = " << s.rollback_pages << "\n";
  out << "# Gamepad: pad.BUTTON = none, click, rightclick, up, down, left, right, rollback, skip, menu,"
         " automode\n";
  for (size_t b = 0; b < s.pad.size(); ++b)
    out << "pad." << platform::pad_button_name(PadButton(b)) << " = " << kPadActionNames[size_t(s.pad[b])] << "\n";
  return out.str();
}

bool load_player_settings(PlayerSettings& s, const std::string& path) {
  if (path.empty()) return false;
  std::string text;
  // Parsing goes over the settings passed in, so names missing from the file keep their previous
  // values.
  if (read_file_bytes(path, text)) {
    parse_player_settings(text, s);
    return true;
  }
  // An unreadable or missing file is answered by writing the current settings. The result is
  // whether that write worked.
  return save_player_settings(s, path);
}

bool save_player_settings(const PlayerSettings& s, const std::string& path) {
  if (path.empty() || !make_folders_for(path)) return false;
  return write_file_atomic(path, format_player_settings(s));
}

}  // namespace kv
