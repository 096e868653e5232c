// What the window draws around and over the game picture: the menu bar, one modal dialog at a time
// and the screen edit field. Plain data handed to the backend; the app decides what they hold, the
// backend only shows them and reports what the player did. Texts are UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv::platform {

struct MenuItem {
  std::string text;
  int32_t id = 0;  // the command posted when chosen; ignored for popups
  bool checked = false;
  bool enabled = true;
  bool popup = false;  // a submenu holding `children`
  std::vector<MenuItem> children;
};

struct MenuBar {
  std::vector<MenuItem> items;
  bool visible = false;  // shown at all (no menu after `deletemenu`, hidden in full screen)
};

struct DialogSlider {
  std::string label;
  std::string low_label, high_label;  // texts at the minimum's and the maximum's end
  // The value's unit, shown after the number ("ミリ秒/文字"); below zero `negative_unit` when set.
  std::string unit, negative_unit;
  int32_t min = 0, max = 100, value = 0;
  bool enabled = true;
  bool vertical = false;
};

enum class DialogKind { Sliders, Choice, Text, Message };

// What a message box's icon means; the window shows it as a coloured mark beside the text.
enum class DialogIcon { None, Info, Warning, Error, Question };

struct DialogView {
  DialogKind kind = DialogKind::Text;
  std::string title;
  std::string prompt;                 // the label above a text field; a message box's text
  std::vector<DialogSlider> sliders;  // Sliders
  std::vector<std::string> choices;   // Choice; a message box's buttons, left to right
  int32_t choice = 0;                 // the entry chosen; a message box's focused (then pressed) button
  DialogIcon icon = DialogIcon::None; // Message
  std::string text;                   // Text: the edit field's contents
  std::string ok_label = "OK";
  std::string cancel_label;           // empty: no cancel button (the close box cancels)
  int32_t width = 0, height = 0;      // pixels; 0 = as the contents need
  int32_t field_width = 0, field_height = 0;
};

enum class DialogEvent {
  None,     // nothing happened this step
  Changed,  // the player moved a slider or edited the text
  Ok,       // a message box: the button `choice` was pressed
  Cancel,   // the cancel button, Escape or the close box
  Abandon,  // no player can answer (headless without a queued answer): end with what is shown
};

// The screen edit field: a one-line text field over the game picture, in game pixels.
struct TextFieldView {
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t font_w = 0, font_h = 0;
};

// The debug window: the trace of the last command and the step box. The backend draws it while
// `open` is set, beside the game picture (below it in a window), and lets the player tick `step`,
// press the step button or close it (clearing `open`).
// In step mode the engine stops after each command with `waiting` set until the player presses the
// window's step button (`advance`), unticks the step box or closes the window.
struct DebugView {
  std::string trace;
  bool step = false;
  bool open = false;
  bool waiting = false;
  bool advance = false;
};

}  // namespace kv::platform
