// The screens the right-click menu draws into the game picture: the save/load screen listing the
// slots with their dates, and the yes/no box.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/autoplay.h"
#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "persist/save_game.h"
#include "text/selection.h"
#include "player/menu_look.h"
#include "player/player.h"
#include "player/rmenu.h"
#include "player/rmenu_internal.h"
#include "player/screen_text.h"
#include "text/text_window.h"

namespace kv {

namespace {

using platform::MsgId;


// Full-width forms of ASCII digits and spaces, in UTF-8.
std::string full_width(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    if (c >= '0' && c <= '9') {
      char32_t cp = U'０' + char32_t(c - '0');
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else if (c == ' ') {
      out += "　";
    } else {
      out += c;
    }
  }
  return out;
}

// One line of a screen: its text, where it is drawn and whether it can be chosen.
struct ScreenLine {
  std::string text;
  int32_t x = 0, y = 0;
  int32_t right = 0, bottom = 0;  // the hit area ends before these
  bool enabled = true;
  bool damaged = false;  // a save slot whose file cannot be loaded
};

// The pointer and key loop both screens share. `on_choose` returns true when the highlighted line
// is taken; -1 means cancelled or quitting.
struct ScreenLoop {
  Engine& e;
  MenuLook look;
  std::vector<ScreenLine> lines;
  int32_t highlight = -1;
  bool yes_no = false;
  bool skip_disabled = false;  // an unattended run does not pick lines that cannot be taken

  void draw_line(int32_t i, bool hot) {
    const ScreenLine& l = lines[size_t(i)];
    Rgb c = hot ? look.highlight : (l.enabled ? look.normal : look.disabled);
    draw_screen_string(e, l.text, l.x, l.y, look.font, c, screen_rect(e));
  }

  // Redraws a line over the backdrop kept when the screen was drawn.
  void redraw_line(const Surface& backdrop, int32_t i, bool hot) {
    const ScreenLine& l = lines[size_t(i)];
    Surface& d = e.graphics.display;
    int32_t x0 = std::max(l.x, 0), x1 = std::min(l.right + look.font.w, d.width);
    int32_t y0 = std::max(l.y, 0), y1 = std::min(l.y + look.font.h + 2, d.height);
    for (int32_t y = y0; y < y1; ++y)
      std::copy(backdrop.row(y) + size_t(x0) * 3, backdrop.row(y) + size_t(x1) * 3, d.row(y) + size_t(x0) * 3);
    draw_line(i, hot);
    present_area(e, x0, y0, x1 - x0, y1 - y0);
  }

  int32_t line_at(int32_t x, int32_t y) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      const ScreenLine& l = lines[i];
      if (x >= l.x && x < l.right && y >= l.y && y < l.bottom) return int32_t(i);
    }
    return -1;
  }

  int32_t run(const Surface& backdrop, const std::function<bool(int32_t)>& take) {
    // Up and Down (and Left and Right between yes and no) move the pointer from line to line.
    ModalSetup setup;
    setup.right_click_cancels = setup.escape_cancels = true;
    setup.steps = kModalVertical | (yes_no ? kModalHorizontal : 0);
    ModalInput input(e, setup);
    input.look_at_pointer();
    const int32_t n = int32_t(lines.size());
    if (autoplay_on(e)) return autoplay_choose(take);
    while (true) {
      if (e.app.quit) return -1;
      const ModalEvent ev = input.next();
      if (e.app.quit) return -1;
      if (ev.kind == ModalEventKind::Step) {
        const bool back = ev.step == ModalStep::Up || ev.step == ModalStep::Left;
        int32_t target = back ? (highlight <= 0 ? n - 1 : highlight - 1) : (highlight < 0 || highlight >= n - 1 ? 0 : highlight + 1);
        const ScreenLine& l = lines[size_t(target)];
        e.platform.warp_mouse(l.x, l.y);
        e.platform.queue().post({MsgId::MouseMove, 0, l.x, l.y});
      }
      if (ev.kind == ModalEventKind::Move) {
        int32_t h = line_at(ev.x, ev.y);
        if (h != highlight) {
          if (highlight >= 0) redraw_line(backdrop, highlight, false);
          if (h >= 0) {
            play_menu_voice(e, look.over_voice);
            player_option_highlighted(e, lines[size_t(h)].text);
            redraw_line(backdrop, h, true);
          }
          highlight = h;
        }
      }
      if (ev.kind == ModalEventKind::Click) {
        int32_t h = ev.at_pointer ? line_at(ev.x, ev.y) : highlight;
        if (h < 0) continue;
        if (h != highlight) {
          if (highlight >= 0) redraw_line(backdrop, highlight, false);
          highlight = h;
        }
        if (take(h)) {
          redraw_line(backdrop, h, false);
          return h;
        }
        continue;
      }
      if (ev.kind == ModalEventKind::Cancel) {
        if (highlight >= 0) redraw_line(backdrop, highlight, false);
        play_menu_voice(e, look.cancel_voice);
        return -1;
      }
    }
  }

  // An unattended run takes one of the lines it can take, or leaves the screen.
  int32_t autoplay_choose(const std::function<bool(int32_t)>& take) {
    pump_or_idle(e);
    std::vector<int32_t> open;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!skip_disabled || lines[i].enabled) open.push_back(int32_t(i));
    const size_t k = size_t(autoplay_pick(e, int32_t(open.size()) + 1, yes_no ? ChoiceKind::YesNo : ChoiceKind::Slots));
    if (k < open.size() && take(open[k])) return open[k];
    play_menu_voice(e, look.cancel_voice);
    return -1;
  }
};

int32_t at_least_1(int32_t v) { return std::max(v, 1); }

}  // namespace

void screen_backdrop(Engine& e) {
  RightClickMenuState& m = e.menus.rmenu;
  TextState& t = e.text;
  if (!m.in_progress) {
    // Entered directly by `systemcall`: the game picture with the (cleared) text window.
    t.window_visible = true;
    Rect r = window_rect(e);
    r.right = std::min(r.right + 2, e.app.screen_w - 1);
    r.bottom = std::min(r.bottom + 2, e.app.screen_h - 1);
    add_dirty(e, r);
    show_dirty(e);
    t.window_shown = true;
    return;
  }
  // Within the menu: the menu's own backdrop, the picture without the text window filtered by the
  // menu window colour, so nothing of the menu's captions stays under the screen's lines.
  const bool visible = t.window_visible;
  t.window_visible = false;
  compose(e, nullptr);
  t.window_visible = visible;
  Surface& d = e.graphics.display;
  const Surface& c = e.graphics.compose;
  d.pixels = c.pixels;
  const Rgb tint = rgb_of(menu_look(e).window_colour);
  if ((menu_look(e).window_colour & 0xFFFFFF) != 0xFFFFFF)
    for (int32_t y = 0; y < d.height; ++y) tint_pixels(d.row(y), d.width, tint.b, tint.g, tint.r);
  present_display(e);
}

std::string slot_line(Engine& e, int32_t i, int32_t slots, bool* exists, std::string* label, bool* damaged) {
  const RightClickMenuState& m = e.menus.rmenu;
  std::string head = m.slot_word;
  if (slots > 9 && i < 9) head += e.codepage.from_utf8("　");
  char num[16];
  std::snprintf(num, sizeof num, "%d", i + 1);
  head += e.codepage.from_utf8(full_width(num));
  if (label) *label = head;
  std::string line = head + e.codepage.from_utf8("　");
  SaveSlotInfo info = read_save_slot_info(e, i + 1);
  if (exists) *exists = info.exists && info.readable;
  if (damaged) *damaged = info.exists && !info.readable;
  if (info.exists) {
    char date[64];
    std::snprintf(date, sizeof date, "%2d月%2d日%2d時%02d分", info.month, info.day, info.hour, info.minute);
    line += e.codepage.from_utf8(full_width(date));
    // A file that cannot be loaded says so on its line (drawn dimmed), not only when chosen.
    if (!info.readable) line += e.codepage.from_utf8("　×破損");
  } else {
    line += e.codepage.from_utf8("－－－－－－－－－－－－");
  }
  return line;
}

int32_t save_load_screen(Engine& e, bool save, std::string* label) {
  RightClickMenuState& m = e.menus.rmenu;
  const TextState& t = e.text;
  screen_backdrop(e);
  ScreenLoop loop{e, menu_look(e), {}, -1, false, !save};
  const int32_t w = loop.look.font.w, p = loop.look.font.pitch_y;
  const int32_t W = e.app.screen_w, H = e.app.screen_h;
  const int32_t slots = std::clamp(m.slots, 1, kMaxSaveSlots);
  play_menu_voice(e, loop.look.entry_voice);
  const std::string& title = save ? m.save_title : m.load_title;
  draw_screen_string(e, title, at_least_1(W / 2 - int32_t(e.codepage.width(title)) * w / 4),
                     at_least_1(H / 2 - (slots / 2 + 1) * p), loop.look.font,
                     Rgb{uint8_t(t.win.text_r), uint8_t(t.win.text_g), uint8_t(t.win.text_b)}, screen_rect(e));
  std::vector<std::string> labels(static_cast<size_t>(slots));
  for (int32_t i = 0; i < slots; ++i) {
    ScreenLine l;
    l.text = slot_line(e, i, slots, &l.enabled, &labels[size_t(i)], &l.damaged);
    loop.lines.push_back(l);
  }
  const int32_t bytes = int32_t(e.codepage.width(loop.lines[0].text));  // in half cells
  const int32_t x = at_least_1(W / 2 - bytes * w / 4);
  const int32_t y0 = at_least_1(H / 2 - (slots / 2 - 1) * p);
  for (int32_t i = 0; i < slots; ++i) {
    ScreenLine& l = loop.lines[size_t(i)];
    l.x = x;
    l.y = y0 + i * p;
    l.right = W / 2 + bytes * w / 4;
    l.bottom = l.y + p;
    loop.draw_line(i, false);
  }
  present_display(e);
  Surface backdrop = e.graphics.display;
  int32_t chosen = loop.run(backdrop, [&](int32_t i) {
    if (!save && !loop.lines[size_t(i)].enabled) {
      play_menu_voice(e, loop.look.refuse_voice);
      // An empty slot only refuses; a damaged one tells the player why nothing happens.
      if (loop.lines[size_t(i)].damaged) refuse_damaged(e);
      return false;
    }
    play_menu_voice(e, loop.look.decide_voice);
    return true;
  });
  if (chosen >= 0 && label) *label = labels[size_t(chosen)];
  return chosen;
}

int32_t yes_no_box(Engine& e, std::string_view question) {
  const TextState& t = e.text;
  screen_backdrop(e);
  ScreenLoop loop{e, menu_look(e), {}, -1, true};
  const int32_t w = loop.look.font.w, p = loop.look.font.pitch_y;
  const int32_t W = e.app.screen_w, H = e.app.screen_h;
  play_menu_voice(e, loop.look.entry_voice);
  draw_screen_string(e, question, at_least_1(W / 2 - int32_t(e.codepage.width(question)) * w / 4), at_least_1(H / 2 - p),
                     loop.look.font, Rgb{uint8_t(t.win.text_r), uint8_t(t.win.text_g), uint8_t(t.win.text_b)},
                     screen_rect(e));
  const std::string texts[2] = {e.codepage.from_utf8("はい　"), e.codepage.from_utf8("いいえ")};
  const int32_t xs[2] = {W / 2 - 4 * w, W / 2 + 2 * w};
  for (int32_t i = 0; i < 2; ++i) {
    ScreenLine l;
    l.text = texts[i];
    l.x = xs[i];
    l.y = H / 2 + p;
    l.right = l.x + 3 * w;
    l.bottom = l.y + t.win.pitch_y;
    loop.lines.push_back(l);
    loop.draw_line(i, false);
  }
  present_display(e);
  Surface backdrop = e.graphics.display;
  int32_t chosen = loop.run(backdrop, [&](int32_t i) {
    play_menu_voice(e, i == 0 ? loop.look.yes_voice : loop.look.no_voice);
    return true;
  });
  return chosen < 0 ? -1 : (chosen == 0 ? 1 : 0);
}

}  // namespace kv
