// State of selections and buttons: the selection colours and voices, the layout of the right-click
// menu window, the custom-selection store, the button table with its image and the settings of the
// button wait.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace kv {

constexpr int kMaxOptions = 50;
constexpr int kMaxButtons = 511;

// The font and colour of the right-click menu window (`menusetwindow`).
struct MenuWindowLayout {
  int32_t glyph_w = 26, glyph_h = 26;
  int32_t pitch_x = 26, pitch_y = 28;
  bool bold = false, shadow = false;
  int32_t colour = 0x999999;
};

// Indexes of the menu voices (`menuselectvoice`).
enum MenuVoice { kMenuEntry, kMenuCancel, kMenuOver, kMenuDecide, kMenuExtra1, kMenuExtra2, kMenuExtra3, kMenuVoiceCount };

struct SelectionState {
  int32_t over_colour = 0xFFFFFF, normal_colour = 0xAAAAAA;
  int32_t menu_over_colour = 0xFFFFFF, menu_normal_colour = 0xAAAAAA, menu_third_colour = 0x555599;
  std::string entry_voice, over_voice, decide_voice;
  std::array<std::string, kMenuVoiceCount> menu_voices;
  MenuWindowLayout menu_window;

  // The custom-selection store (`csel`): option texts and their labels.
  std::vector<std::string> csel_texts, csel_labels;
  int32_t highlight = -1;  // the highlighted option of the running selection
};

// One entry of the button table. The kind follows from the source fields: src_x < 0 a
// custom-selection button (option -1 - src_x); src_y <= -1000 an extended sprite button (sprite
// -1000 - src_y); src_y < 0 a sprite button (sprite -1 - src_y); otherwise an image button.
struct ButtonEntry {
  int32_t number = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t right = -1, bottom = -1;  // inclusive
  int32_t src_x = 0, src_y = 0;
  std::string action;  // extended buttons: the action string run while hovered
};

enum class ButtonKind { Image, Sprite, ExSprite, CustomSelection };

inline ButtonKind button_kind(const ButtonEntry& b) {
  if (b.src_x < 0) return ButtonKind::CustomSelection;
  if (b.src_y <= -1000) return ButtonKind::ExSprite;
  if (b.src_y < 0) return ButtonKind::Sprite;
  return ButtonKind::Image;
}
inline int32_t button_sprite(const ButtonEntry& b) { return b.src_y <= -1000 ? -1000 - b.src_y : -1 - b.src_y; }

// The key results a button wait reports (`getzxc` and friends).
struct ButtonKeys {
  bool zxc = false, insert = false, enter = false, tab = false, cursor = false, function = false;
  bool pageup = false, page = false, skipoff = false;
};

struct ButtonState {
  std::vector<ButtonEntry> table;
  // The button image of `btndef` and its name (saved games store the name and load the image again).
  Surface image;
  std::string image_name;

  // Settings every `btndef` resets.
  bool text_buttons_on = true;
  int32_t over_min = -1, over_max = -1;  // `getmouseover`
  bool down_clicks = false;              // `btndown`
  bool esc_cursor = false;               // `escoutcursor`
  int32_t esc_x = 0, esc_y = 0;
  bool transparent_hits = false;         // `transbtn`
  bool space_is_click = false;           // `spclclk`
  ButtonKeys keys;
  int32_t timeout = -1;                  // ms; -1 none
  bool timeout_waits_voice = false;      // `btntime2`
  int32_t area = 0;                      // `btnarea`
  std::string default_action;            // `exbtn_d`
  int32_t mask = -1;                     // `maskbtn`

  // Settings outside `btndef`.
  bool no_window_erase = false;  // `btnnowindowerase`

  // Results of the last wait.
  int32_t elapsed = 0;            // `getbtntimer`
  int32_t last_text_button = -1;  // index of the text button returned last (`erasetextbtn`)
  bool pressed = false;           // the left button held counted as a click (`btndown`)
};

}  // namespace kv
