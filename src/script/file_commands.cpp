// Plain files, labels, the registry stand-in and INI files: filecreate, fileremove, fileexist,
// labelexist, readfile, getreg, getini.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "archive/archive_index.h"
#include "archive/file_resolver.h"
#include "archive/produce_file.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/token.h"
#include "script/readers.h"
#include "script/utility.h"

namespace kv {
namespace {

// Registry values come from this file in the game folder: [key path] sections of name=value lines.
constexpr const char* kRegistryFile = "registry.ini";
// getreg cuts a registry value to this many bytes, while getini (below) cuts its value to 255.
constexpr size_t kMaxRegistryValue = 256;
constexpr size_t kMaxIniValue = 255;

// Trimming carriage returns as well as blanks lets files with CRLF line ends match the same way as
// LF ones.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Compares byte by byte after std::tolower, so "Key" and "KEY" match; names of different lengths
// never match.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

// Registry key paths are written with '\'; '/' in a section name means the same.
std::string key_path(std::string_view s) {
  // Both section headers and requested keys pass through here, so "Software/Game" and
  // "Software\Game" name the same section.
  std::string k(trim(s));
  for (char& c : k)
    if (c == '/') c = '\\';
  return k;
}

// Unlike read_str_target, the variable index after `$` is read as a whole number expression;
// anything but `$` after the blanks is a syntax error.
int32_t read_expression_str_target(Engine& e, const char* message) {
  if (skip_blanks(e) != '$') script_error(e, "構文エラー", message);
  ++e.script.pos;
  return checked_var(e, read_number(e));
}

}  // namespace

// Scans line by line; blank lines and lines starting with ';' or '#' are skipped. A `[` header
// turns matching on or off (off when it has no `]`). The first `name=value` line in a matching
// section wins, with one pair of surrounding quotes removed: `a = "x y"` gives `x y`. `*value` is
// left untouched when nothing matches.
bool ini_lookup(std::string_view text, std::string_view section, std::string_view key, std::string* value) {
  bool in_section = false;
  std::string wanted = key_path(section);
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      in_section = close != std::string_view::npos && same_name(key_path(line.substr(1, close - 1)), wanted);
      continue;
    }
    size_t eq = line.find('=');
    if (!in_section || eq == std::string_view::npos || !same_name(trim(line.substr(0, eq)), trim(key))) continue;
    std::string_view v = trim(line.substr(eq + 1));
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
      v = v.substr(1, v.size() - 2);
    *value = std::string(v);
    return true;
  }
  return false;
}

// A file found in the game folder comes first; otherwise produce_file may write one, and
// `*extracted` tells the caller to delete it after use. An empty string means neither worked.
std::string find_or_produce_file(Engine& e, std::string_view name, bool* extracted) {
  *extracted = false;
  if (auto path = resolve_game_file(e, name)) return *path;
  if (std::optional<std::string> path = produce_file(e, name)) {
    *extracted = true;
    return *path;
  }
  return "";
}

void cmd_filecreate(Engine& e) {
  std::string path = game_path_for_write(e, read_string(e));
  // Truncating open creates or empties the file; the stream closes at scope end and a failed open
  // is not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
}

void cmd_fileremove(Engine& e) {
  std::string name = read_string(e);
  // Only a name that resolves is removed; a removal error is kept in `ec` and ignored.
  if (auto path = resolve_game_file(e, name)) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
  }
}

void cmd_fileexist(Engine& e) {
  int32_t n = read_num_target(e, "エラー", "fileexistの第一引数は数字変数です。");
  read_comma(e);
  std::string name = read_string(e);
  // A file counts as present on disk or in the archive index.
  bool found = resolve_game_file(e, name).has_value() || archive_lookup(e, name).has_value();
  e.vars.num[size_t(n)] = found ? 1 : 0;
}

void cmd_labelexist(Engine& e) {
  int32_t n = read_num_target(e, "エラー", "labelexistの第一引数は数字変数です。");
  read_comma(e);
  e.vars.num[size_t(n)] = find_label(e, read_label(e)) >= 0 ? 1 : 0;
}

void cmd_readfile(Engine& e) {
  int32_t n = read_str_target(e, "構文エラー", "readfileの第一引数は文字変数です。");
  read_comma(e);
  std::string name = read_string(e);
  bool extracted = false;
  std::string path = find_or_produce_file(e, name, &extracted);
  if (path.empty()) return;
  auto bytes = read_whole_file(path);
  // The produced copy is removed whether or not reading it succeeded.
  if (extracted) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  if (!bytes) return;
  // The text ends at the first NUL byte.
  e.vars.str[size_t(n)] = std::string(bytes->c_str());
}

void cmd_getreg(Engine& e) {
  int32_t n = read_expression_str_target(e, "getregの第一引数は文字変数です。");
  read_comma(e);
  std::string key = read_string(e);
  read_comma(e);
  std::string name = read_string(e);
  std::string value;
  // A missing registry file or key leaves `value` empty, so the variable is set to the empty
  // string.
  if (auto path = resolve_game_file(e, kRegistryFile))
    if (auto text = read_whole_file(*path)) ini_lookup(*text, key, name, &value);
  if (value.size() > kMaxRegistryValue) value.resize(kMaxRegistryValue);
  // Assigning through c_str() also ends the text at an embedded NUL byte.
  e.vars.str[size_t(n)] = value.c_str();
}

void cmd_getini(Engine& e) {
  int32_t n = read_expression_str_target(e, "getiniの第一引数は文字変数です。");
  read_comma(e);
  std::string file = read_string(e);
  read_comma(e);
  std::string section = read_string(e);
  read_comma(e);
  std::string key = read_string(e);
  std::string value;
  if (auto path = resolve_game_file(e, file))
    if (auto text = read_whole_file(*path)) ini_lookup(*text, section, key, &value);
  if (value.size() > kMaxIniValue) value.resize(kMaxIniValue);
  e.vars.str[size_t(n)] = value.c_str();
}

}  // namespace kv
