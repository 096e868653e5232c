#include "script/loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/autoplay.h"
#include "engine/engine.h"
#include "archive/file_resolver.h"
#include "script/error_report.h"
#include "script/token.h"

namespace kv {
namespace {

bool exists(Engine& e, const std::string& name) { return resolve_game_file(e, name).has_value(); }

// Appends the bytes of the file at `path` to `out` in one read; false when it cannot be read.
bool append_file(std::string& out, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t at = out.size();
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && st.st_size > 0) {
    // Sized from the file first (with room for the line feed the loader puts behind each file); a
    // file that changes while it is read still ends up whole below.
    out.reserve(at + size_t(st.st_size) + 1);
    out.resize(at + size_t(st.st_size));
    out.resize(at + std::fread(out.data() + at, 1, size_t(st.st_size), f));
  }
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
  std::fclose(f);
  return true;
}

void load_container(Engine& e, const std::string& path, unsigned char key) {
  std::string& buf = e.script.buffer;
  buf.clear();
  append_file(buf, path);
  for (char& c : buf) c = char((unsigned char)c ^ key);
  buf += '\n';
  e.script.plain_text = false;
  e.script.file_end.fill(0);
}

// Text mode: a carriage return before a line feed is dropped, from `from` to the end of `buf`, in place.
void drop_carriage_returns(std::string& buf, size_t from) {
  char* const data = buf.data();
  const size_t size = buf.size();
  size_t in = from, out = from;
  while (in < size) {
    const void* cr = std::memchr(data + in, '\r', size - in);
    size_t stop = cr ? size_t(static_cast<const char*>(cr) - data) : size;
    if (out != in) std::memmove(data + out, data + in, stop - in);
    out += stop - in;
    in = stop;
    if (in < size) {
      // A carriage return is kept unless a line feed follows it.
      if (in + 1 >= size || data[in + 1] != '\n') data[out++] = '\r';
      ++in;
    }
  }
  buf.resize(out);
}

void load_numbered_files(Engine& e) {
  std::string& buf = e.script.buffer;
  buf.clear();
  e.script.plain_text = true;
  const std::string ext = e.script.script_ext;
  std::array<std::optional<std::string>, kMaxScriptFiles> paths;
  size_t total = kMaxScriptFiles + 1;
  for (int i = 0; i < kMaxScriptFiles; ++i) {
    auto& path = paths[size_t(i)];
    path = resolve_game_file(e, std::to_string(i) + ext);
    if (!path && i < 10) path = resolve_game_file(e, std::string(1, '0') + char('0' + i) + ext);
    struct stat st {};
    if (path && stat(path->c_str(), &st) == 0 && st.st_size > 0) total += size_t(st.st_size);
  }
  // One allocation for the whole script (and the NUL behind it) instead of doubling while appending.
  buf.reserve(total);
  for (int i = 0; i < kMaxScriptFiles; ++i) {
    if (const auto& path = paths[size_t(i)]) {
      const size_t at = buf.size();
      if (append_file(buf, *path)) {
        // Editors often begin a UTF-8 file with a byte order mark; it is no part of the script.
        if (ext == ".utf" && buf.compare(at, 3, "\xEF\xBB\xBF") == 0) buf.erase(at, 3);
        drop_carriage_returns(buf, at);
      }
    }
    e.script.file_end[size_t(i)] = int32_t(buf.size());
    buf += '\n';
  }
}

}  // namespace

bool choose_script_files(Engine& e) {
  const bool txt = exists(e, "0.txt") || exists(e, "00.txt");
  const bool utf = !txt && (exists(e, "0.utf") || exists(e, "00.utf"));
  e.script.script_ext = utf ? ".utf" : ".txt";
  if (utf && !e.codepage.utf8()) {
    e.codepage = CodePage(kUtf8CodePage);
    // Glyphs drawn for another code page would decode the bytes differently.
    e.text.fonts.reset();
  }
  return txt || utf;
}

std::string peek_game_id(Engine& e) {
  std::string head;
  unsigned char key = 0;
  std::optional<std::string> path;
  if (choose_script_files(e)) {
    path = resolve_game_file(e, std::string("0") + e.script.script_ext);
    if (!path) path = resolve_game_file(e, std::string("00") + e.script.script_ext);
  }
  if (!path && (path = resolve_game_file(e, "kalvtxt.zat"))) key = kZatKey;
  else if (!path && (path = resolve_game_file(e, "kalvtxt.dat"))) key = kDatKey;
  if (!path) return "";
  if (std::FILE* f = std::fopen(path->c_str(), "rb")) {
    char buf[4096];
    head.assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  for (char& c : head) c = char((unsigned char)c ^ key);
  if (e.codepage.utf8() && head.compare(0, 3, "\xEF\xBB\xBF") == 0) head.erase(0, 3);
  // Only the comment lines at the very top count, so a `;gameid` later in a script means nothing.
  size_t p = 0;
  for (int line = 0; line < 16 && p < head.size() && head[p] == ';'; ++line) {
    size_t end = head.find('\n', p);
    if (end == std::string::npos) end = head.size();
    std::string_view text(head.data() + p, end - p);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.substr(0, 8) == ";gameid " || text.substr(0, 8) == ";gameid\t") {
      text.remove_prefix(8);
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
      return std::string(text);
    }
    p = end + 1;
  }
  return "";
}

void load_script(Engine& e) {
  e.script.buffer.clear();
  // Cached commands name positions of the old script.
  e.script.command_cache.clear();
  bool plain = choose_script_files(e);
  if (!plain && exists(e, "kalvtxt.zat")) load_container(e, *resolve_game_file(e, "kalvtxt.zat"), kZatKey);
  else if (!plain && exists(e, "kalvtxt.dat")) load_container(e, *resolve_game_file(e, "kalvtxt.dat"), kDatKey);
  else load_numbered_files(e);
  // The buffer is addressed by 32-bit positions; a larger script is cut rather than overflowing them.
  if (e.script.buffer.size() > 0x7FFFFF00u) e.script.buffer.resize(0x7FFFFF00u);
  e.script.pos = 0;
  apply_script_headers(e);
}

namespace {

// The number after a header keyword: blanks, an optional sign and digits, read only inside the buffer and
// saturated rather than overflowing (the value is clamped to the variable range afterwards anyway).
int32_t header_number(const std::string& b, size_t at) {
  size_t p = at;
  while (p < b.size() && std::string_view(" \t\n\v\f\r").find(b[p]) != std::string_view::npos) ++p;
  bool negative = false;
  if (p < b.size() && (b[p] == '-' || b[p] == '+')) negative = b[p++] == '-';
  int64_t v = 0;
  for (; p < b.size() && b[p] >= '0' && b[p] <= '9'; ++p) v = std::min<int64_t>(v * 10 + (b[p] - '0'), INT32_MAX);
  return int32_t(negative ? -v : v);
}

}  // namespace

void apply_script_headers(Engine& e) {
  const std::string& b = e.script.buffer;
  // Every comparison stays inside the buffer: a script shorter than a header simply does not have it.
  auto starts = [&](size_t at, std::string_view text) {
    return at <= b.size() && b.size() - at >= text.size() && std::string_view(b).substr(at, text.size()) == text;
  };
  if (starts(0, ";mode800")) e.app.screen_w = 800, e.app.screen_h = 600;
  else if (starts(0, ";mode400")) e.app.screen_w = 400, e.app.screen_h = 300;
  else if (starts(0, ";mode320")) e.app.screen_w = 320, e.app.screen_h = 240;
  if (starts(0, ";value")) e.vars.border = header_number(b, 6);
  else if (e.app.screen_w != 640 && starts(8, ",value")) e.vars.border = header_number(b, 14);
  // The border lies within the first 4096 variables, the range the save and global files were laid
  // out for; a border outside it is clamped so the reset loops and the files stay inside the tables.
  if (e.vars.border < 0) e.vars.border = 0;
  if (e.vars.border > kFileVarCount) e.vars.border = kFileVarCount;
}

void build_label_table(Engine& e) {
  ScriptState& s = e.script;
  s.labels.clear();
  s.label_index.clear();
  const char* buf = s.buffer.c_str();
  int32_t p = 0;
  while (buf[p] != 0) {
    char c = buf[p];
    if (c == ' ' || c == '\t' || c == '\n') {
      ++p;
      continue;
    }
    if (c != '*') {
      p = int32_t(strchrnul(buf + p, '\n') - buf);
      continue;
    }
    s.pos = p + 1;
    std::string name = read_token(e);  // skips the blanks behind the name
    if (s.label_index.count(name))
      script_error(e, "エラー", "ラベル*" + script_text(e, name) + "の多重定義です。");
    if (int(s.labels.size()) >= kMaxLabels)
      script_error(e, "エラー", "ラベルが多すぎます。ラベルは" + std::to_string(kMaxLabels) + "個までです。");
    p = s.pos;
    if (buf[p] == '\n') ++p;
    s.label_index.emplace(name, int32_t(s.labels.size()));
    s.labels.push_back({p, std::move(name)});
  }
  s.pos = 0;
}

int32_t find_label(const Engine& e, std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = char(std::tolower((unsigned char)c));
  auto it = e.script.label_index.find(lower);
  return it == e.script.label_index.end() ? -1 : e.script.labels[size_t(it->second)].pos;
}

void jump_to_label(Engine& e, std::string_view name) {
  int32_t p = find_label(e, name);
  if (p < 0) script_error(e, "ラベルエラー", "ラベル*" + script_text(e, name) + "は存在しません");
  e.script.pos = p;
  e.script.label_log.add(name, e.codepage);
  if (e.options.autoplay) {
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    autoplay_reached(e, lower);
  }
}

bool stack_full(const Engine& e, int entries) { return e.script.depth + entries > kCallStackSize; }

void push_call_frame(Engine& e, int32_t return_pos) {
  // Callers check the depth with their own error first; this guard keeps the table safe regardless.
  if (stack_full(e)) script_error(e, "スタックエラー", "スタックが溢れました。");
  e.script.stack[size_t(e.script.depth++)] = return_pos;
}

}  // namespace kv
