// The application's menu bar as data: the built-in main menu, the script's own menu built with
// `resetmenu`/`insertmenu`, the named command table, check marks kept in step with the settings,
// and handing the menu to the platform for drawing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_types.h"

namespace kv {

struct Engine;

// Most entries one menu (the top level or a submenu) may hold; the font list has its own bound.
constexpr size_t kMaxMenuItems = 256;
constexpr size_t kMaxFonts = 180;

// The command id of a name of the menu command table (`RESET`, `END` ...; case-insensitive), or 0.
int32_t menu_command_id(std::string_view name);

// The built-in main menu with the font list before "デフォルト".
std::vector<platform::MenuItem> default_menu(const std::vector<std::string>& fonts_utf8);

// Re-initialisation pass: the built-in menu again (the script's menu is made anew by its define block).
void menu_reinit(Engine& e);
// After the define block (`game`): the font menu filled unless switched off, and the menu shown.
void menu_install(Engine& e);

// `resetmenu`, `insertmenu`, `killmenu`, `deletemenu`; errors are script errors.
void menu_reset(Engine& e);
void menu_insert(Engine& e, std::string_view text, std::string_view name, int32_t depth);
void menu_kill(Engine& e, int32_t position);
void menu_delete(Engine& e);

// Puts the check marks in step with the settings and hands the menu to the platform.
void publish_menu(Engine& e);
// The check mark an item with this id shows for the current settings.
bool menu_item_checked(const Engine& e, int32_t id);
// The first item with the id in the application's menu, or nullptr.
const platform::MenuItem* find_menu_item(const Engine& e, int32_t id);

}  // namespace kv
