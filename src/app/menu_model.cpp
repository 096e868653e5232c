/*
 * Keeps the menu bar as a tree of platform MenuItems in MenuBarState and hands it to the platform.
 * menu_reinit starts each pass from the built-in menu with a font popup that holds only the
 * default item. During the define block, resetmenu and insertmenu may replace that menu with the
 * script's own tree. menu_install then fills the font popups with the installed faces and marks
 * the menu installed. publish_menu recomputes every check mark from the current settings before
 * each hand-over, and the bar stays invisible until menu_install has run.
 */
#include "app/menu_model.h"

#include <algorithm>
#include <cctype>

#include "engine/engine.h"
#include "player/speech.h"
#include "app/window_proc.h"
#include "script/error_report.h"
#include "text/font.h"

namespace kv {
namespace {

using platform::MenuItem;

struct NamedCommand {
  const char* name;
  int32_t id;
};

// The names scripts give `insertmenu`, with the commands they run.
constexpr NamedCommand kMenuCommands[] = {
    {"RESET", kCmdReset},         {"END", kCmdExit},
    {"FULL", kCmdFullScreen},     {"WINDOW", kCmdWindow},
    {"VERSION", kCmdAbout},       {"SKIP", kCmdSkip},
    {"AUTO", kCmdAutoMode},       {"CDDRIVE", kCmdCdDrive},
    {"DWAVEVOLUME", kCmdVolume},  {"WAVEON", kCmdSoundOn},
    {"WAVEOFF", kCmdSoundOff},    {"CDON", kCmdCdOn},
    {"CDOFF", kCmdCdOff},         {"TEXTSLOW", kCmdSpeedSlow},
    {"TEXTMIDDLE", kCmdSpeedNormal}, {"TEXTFAST", kCmdSpeedFast},
    {"CLICKDEF", kCmdPageDisplayOff}, {"CLICKPAGE", kCmdPageDisplayOn},
    {"KIDOKUON", kCmdReadSkipOn}, {"KIDOKUOFF", kCmdReadSkipOff},
    {"TEXTSPEED", kCmdTextSpeedDialog}, {"AUTOSPEED", kCmdAutoSpeedDialog},
};

std::string upper(std::string_view s) {
  std::string u(s);
  // Each byte goes through unsigned char, since toupper is undefined for negative values other
  // than EOF.
  for (char& c : u) c = char(std::toupper((unsigned char)c));
  return u;
}

MenuItem item(const char* text, int32_t id) {
  MenuItem m;
  m.text = text;
  m.id = id;
  return m;
}

MenuItem popup(const char* text, std::vector<MenuItem> children) {
  MenuItem m;
  m.text = text;
  m.popup = true;
  m.children = std::move(children);
  return m;
}

// The items of the font menu: the enumerated faces (ids 0, 1, ...) and then "デフォルト".
std::vector<MenuItem> font_items(const std::vector<std::string>& fonts_utf8) {
  std::vector<MenuItem> v;
  // At most kMaxFonts faces are listed, and each face's id is its index, which choose_font uses to
  // pick from MenuBarState::fonts. With 200 faces, ids 0 to 179 are listed and the rest are
  // dropped.
  for (size_t i = 0; i < fonts_utf8.size() && i < kMaxFonts; ++i) {
    MenuItem m;
    m.text = fonts_utf8[i];
    m.id = int32_t(i);
    v.push_back(std::move(m));
  }
  v.push_back(item("デフォルト", kCmdDefaultFont));
  return v;
}

void sync_checks(const Engine& e, std::vector<MenuItem>& items) {
  for (auto& m : items) {
    if (m.popup) sync_checks(e, m.children);
    else m.checked = menu_item_checked(e, m.id);
  }
}

const MenuItem* find_in(const std::vector<MenuItem>& items, int32_t id) {
  for (const auto& m : items) {
    if (m.popup) {
      // The search is depth-first in menu order. The first leaf with the id wins, and a popup's
      // own id is never compared.
      if (const MenuItem* f = find_in(m.children, id)) return f;
    } else if (m.id == id) {
      return &m;
    }
  }
  return nullptr;
}

// Fills every font popup of a custom menu (the `font` entries) and the built-in one.
void fill_font_menus(std::vector<MenuItem>& items, const std::vector<std::string>& fonts_utf8) {
  for (auto& m : items) {
    if (!m.popup) continue;
    // A font popup is recognised as one holding only the default item, the shape menu_reinit
    // leaves behind. Any other popup is searched for nested font popups.
    bool is_font_menu = !m.children.empty() && m.children.back().id == kCmdDefaultFont &&
                        m.children.size() == 1;
    if (is_font_menu) m.children = font_items(fonts_utf8);
    else fill_font_menus(m.children, fonts_utf8);
  }
}

std::vector<std::string> to_utf8_list(const Engine& e, const std::vector<std::string>& names) {
  std::vector<std::string> v;
  for (const auto& n : names) v.push_back(e.codepage.to_utf8(n));
  return v;
}

}  // namespace

int32_t menu_command_id(std::string_view name) {
  std::string u = upper(name);
  for (const auto& c : kMenuCommands)
    if (u == c.name) return c.id;
  // 0 is the no-match answer, which menu_insert tests before falling through to FONT and SUB.
  return 0;
}

std::vector<MenuItem> default_menu(const std::vector<std::string>& fonts_utf8) {
  return {
      popup("画面", {item("フルスクリーン", kCmdFullScreen), item("ウィンドウ", kCmdWindow)}),
      popup("フォント", font_items(fonts_utf8)),
      popup("表示形式", {item("デフォルト", kCmdPageDisplayOff), item("一ページごと", kCmdPageDisplayOn)}),
      popup("文字速度", {item("低速", kCmdSpeedSlow), item("普通", kCmdSpeedNormal), item("高速", kCmdSpeedFast)}),
      popup("ボリューム", {item("オン", kCmdSoundOn), item("オフ", kCmdSoundOff), item("ボリューム", kCmdVolume)}),
      item("選択肢まで進む", kCmdSkip),
      item("オートモード", kCmdAutoMode),
      item("読み上げ (V)", kSpeechCommand),
      popup("CD-DA", {item("演奏ドライブ選択", kCmdCdDrive),
                      popup("CD-DA再生", {item("オン", kCmdCdOn), item("オフ", kCmdCdOff)})}),
      item("バージョン情報", kCmdAbout),
      item("終了", kCmdExit),
  };
}

bool menu_item_checked(const Engine& e, int32_t id) {
  const MenuState& m = e.app.menu;
  switch (id) {
    case kCmdFullScreen: return e.platform.fullscreen();
    case kCmdWindow: return !e.platform.fullscreen();
    case kCmdPageDisplayOn: return m.page_display;
    case kCmdPageDisplayOff: return !m.page_display;
    case kCmdSpeedSlow: case kCmdSpeedNormal: case kCmdSpeedFast: return m.text_speed_choice == id - kCmdSpeedSlow;
    case kCmdSoundOn: return m.sound_on;
    case kCmdSoundOff: return !m.sound_on;
    case kCmdCdOn: return m.cd_on;
    case kCmdCdOff: return !m.cd_on;
    case kCmdReadSkipOn: return m.read_skip;
    case kCmdReadSkipOff: return !m.read_skip;
    case kSpeechCommand: return e.player.settings.speech;
    // Any other id counts as a font item only when it is kCmdDefaultFont or an index below
    // kMaxFonts. It is checked when it is the font last chosen.
    default: return (id == kCmdDefaultFont || (id >= 0 && id < int32_t(kMaxFonts))) && m.font_item == id;
  }
}

const MenuItem* find_menu_item(const Engine& e, int32_t id) { return find_in(e.app.menu_bar.items, id); }

void menu_reinit(Engine& e) {
  MenuBarState& mb = e.app.menu_bar;
  mb.custom = false;
  mb.font_enum_off = false;
  mb.fonts.clear();
  // An empty face list leaves the font popup holding only the default item, which is the shape
  // fill_font_menus looks for.
  mb.items = default_menu({});
  e.app.menu.font_item = kCmdDefaultFont;
}

void menu_install(Engine& e) {
  MenuBarState& mb = e.app.menu_bar;
  if (!mb.font_enum_off) {
    mb.fonts.clear();
    // Faces are kept in fonts in the game's codepage, the form choose_font hands to the text
    // settings. They are converted back to UTF-8 for the menu text.
    for (const auto& f : installed_faces(game_language(e))) mb.fonts.push_back(e.codepage.from_utf8(f));
    fill_font_menus(mb.items, to_utf8_list(e, mb.fonts));
  }
  // From here on, insertmenu republishes at once, and publish_menu lets the bar become visible.
  mb.installed = true;
  publish_menu(e);
}

void menu_reset(Engine& e) {
  MenuBarState& mb = e.app.menu_bar;
  // Font enumeration is switched off so that menu_install leaves the script's tree as built.
  mb.font_enum_off = true;
  if (mb.custom) script_error(e, "エラー", "resetmenuは一度だけしか使えません。");
  mb.custom = true;
  mb.items.clear();
}

void menu_insert(Engine& e, std::string_view text, std::string_view name, int32_t depth) {
  MenuBarState& mb = e.app.menu_bar;
  if (!mb.custom) script_error(e, "エラー", "resetmenuを使わないとメニューをカスタムできません。");
  std::vector<MenuItem>* menu = &mb.items;
  for (int32_t d = 0; d < depth; ++d) {
    // Each level down enters the first popup of the current menu; depth 0 inserts at the top
    // level.
    auto sub = std::find_if(menu->begin(), menu->end(), [](const MenuItem& m) { return m.popup; });
    if (sub == menu->end()) script_error(e, "エラー", "メニューカスタマイズ指定が間違っています。");
    menu = &sub->children;
  }
  if (menu->size() >= kMaxMenuItems) script_error(e, "エラー", "メニューの項目が多すぎます。");
  std::string u = upper(name);
  if (u == "TEXTSPEED") e.text.custom_speed_menu = true;
  MenuItem m;
  m.text = e.codepage.to_utf8(text);
  if (int32_t id = menu_command_id(u)) {
    m.id = id;
  } else if (u == "FONT") {
    // Filled with the installed faces when the menu is installed (font enumeration is off after
    // `resetmenu`, but a font item of the script's own menu still lists them).
    m.popup = true;
    std::vector<std::string> names;
    for (const auto& f : installed_faces(game_language(e))) names.push_back(e.codepage.from_utf8(f));
    // fonts is replaced here as well, so the font ids chosen from this popup index the same list.
    mb.fonts = names;
    m.children = font_items(to_utf8_list(e, names));
  } else if (u == "SUB") {
    m.popup = true;
  } else {
    script_error(e, "エラー", "メニューカスタマイズ指定が間違っています。");
  }
  // New items go to the front: inserting A and then B at one level puts B above A.
  menu->insert(menu->begin(), std::move(m));
  if (mb.installed) publish_menu(e);
}

void menu_kill(Engine& e, int32_t position) {
  auto& items = e.app.menu_bar.items;
  // A position outside the top level removes nothing, as deleting a missing menu item does.
  if (position < 0 || size_t(position) >= items.size()) return;
  // Only top-level entries are counted, with position 0 being the first.
  items.erase(items.begin() + position);
  publish_menu(e);
}

void menu_delete(Engine& e) {
  // no_menu keeps the bar invisible, and the full-screen pointer and Alt handlers ignore it; the
  // items themselves stay in place.
  e.app.menu_bar.no_menu = true;
  e.app.menu_bar.font_enum_off = true;
  publish_menu(e);
}

void publish_menu(Engine& e) {
  MenuBarState& mb = e.app.menu_bar;
  sync_checks(e, mb.items);
  platform::MenuBar bar;
  // The platform receives a copy of the tree with its freshly synced checks.
  bar.items = mb.items;
  bar.visible = mb.installed && !mb.no_menu && !mb.hidden;
  e.platform.set_menu_bar(bar);
}

}  // namespace kv
