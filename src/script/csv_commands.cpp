// CSV files: one open file at a time, read field by field or written row by row, optionally scrambled
// with the same one-byte key as the `kalvtxt.dat` container.
#include <cstdio>
#include <filesystem>

#include "engine/engine.h"
#include "archive/file_resolver.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/readers.h"
#include "script/token.h"
#include "script/utility.h"

namespace kv {
namespace {

CsvState& open_csv(Engine& e) {
  if (!e.script.csv.file) script_error(e, "エラー", "csvファイルを開いていません。");
  return e.script.csv;
}

int read_byte(CsvState& c) {
  int b = std::fgetc(c.file);
  if (b == EOF) {
    c.eof = true;
    return EOF;
  }
  return c.scrambled ? (b ^ kDatKey) : b;
}

void write_bytes(CsvState& c, std::string_view bytes) {
  for (char ch : bytes) std::fputc(c.scrambled ? ((unsigned char)ch ^ kDatKey) : (unsigned char)ch, c.file);
}

// Reads one field: up to a comma, a line feed or the end of the file, which is consumed. A lead byte
// keeps its trail byte, so a comma inside a double-byte character does not end a text field.
std::string read_field(Engine& e, CsvState& c, bool text) {
  std::string field;
  for (;;) {
    int b = read_byte(c);
    if (b == EOF || b == ',' || b == '\n') break;
    if (text) {
      if (b == '\r') continue;
      field += char(b);
      if (e.codepage.is_lead(uint8_t(b))) {
        int t = read_byte(c);
        if (t == EOF) break;
        field += char(t);
      }
    } else if (b != '\t' && b != '\r' && b != ' ') {
      field += char(b);
    }
  }
  return field;
}

}  // namespace

void close_csv(Engine& e) {
  CsvState& c = e.script.csv;
  if (c.file) std::fclose(c.file);
  c.file = nullptr;
  if (c.remove_on_close) {
    std::error_code ec;
    std::filesystem::remove(c.path, ec);
  }
  c.remove_on_close = false;
  c.name.clear();
  c.path.clear();
}

void cmd_csvopen(Engine& e) {
  std::string name = read_string(e);
  read_comma(e);
  std::string mode = read_string(e);
  CsvState& c = e.script.csv;
  if (c.file) script_error(e, "エラー", "CSVファイルを二つ同時に開こうとしました。");
  // Another mode keeps the direction and the scrambling of the last one.
  if (mode == "r" || mode == "rc" || mode == "w" || mode == "wc") {
    c.writing = mode[0] == 'w';
    c.scrambled = mode.size() == 2;
  }
  c.eof = false;
  c.remove_on_close = false;
  if (c.writing) {
    c.path = game_path_for_write(e, name);
    c.file = std::fopen(c.path.c_str(), "wb");
    c.first_row = true;
  } else {
    c.path = find_or_produce_file(e, name, &c.remove_on_close);
    if (!c.path.empty()) c.file = std::fopen(c.path.c_str(), "rb");
  }
  if (!c.file) {
    close_csv(e);
    script_error(e, "エラー", "csvファイルが開けません。");
  }
  c.name = name;
}

void cmd_csvclose(Engine& e) { close_csv(e); }

void cmd_csvread(Engine& e) {
  CsvState& c = open_csv(e);
  do {
    char t = skip_blanks(e);
    if (t != '$' && t != '%') script_error(e, "エラー", "csvreadの指定が間違っています。");
    ++e.script.pos;
    int32_t n = read_var_number(e);
    std::string field = read_field(e, c, t == '$');
    if (t == '$') e.vars.str[size_t(n)] = std::move(field);
    else e.vars.num[size_t(n)] = script_atoi(field);
  } while (read_optional_comma(e));
  apply_bounds(e);
}

void cmd_csvwrite(Engine& e) {
  CsvState& c = open_csv(e);
  if (!c.first_row) write_bytes(c, "\r\n");
  c.first_row = false;
  bool first = true;
  do {
    if (!first) write_bytes(c, ",");
    first = false;
    char t = skip_blanks(e);
    if (t == '%' || t == '+' || t == '-' || (t >= '0' && t <= '9')) {
      write_bytes(c, std::to_string(read_number(e)));
    } else if (t == '"' || t == '`' || t == '$') {
      write_bytes(c, read_string(e));
    } else {
      TokenBuffer token;
      std::string_view name = read_token(e, token);
      const VarState& v = e.vars;
      if (auto s = v.str_alias_index.find(name); !name.empty() && s != v.str_alias_index.end())
        write_bytes(c, v.str_aliases[size_t(s->second)].second);
      else if (auto n = v.num_alias_index.find(name); !name.empty() && n != v.num_alias_index.end())
        write_bytes(c, std::to_string(v.num_aliases[size_t(n->second)].second));
      else
        script_error(e, "エラー", "csvwriteの指定が間違っています。");
    }
  } while (read_optional_comma(e));
  std::fflush(c.file);
}

void cmd_csveof(Engine& e) {
  int32_t n = read_num_target(e, "構文エラー", "csveofの第一引数は数字変数です。");
  // Without an open file there is nothing left to read.
  store_num(e, n, e.script.csv.file ? (e.script.csv.eof ? 1 : 0) : 1);
}

}  // namespace kv
