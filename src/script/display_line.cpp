// Display-line collection: the run loop copies a line of display text up to the end of the script
// line, double-byte characters as pairs, `$n` as the string variable's text and `%n` / `?` array
// references as full-width numbers (not inside `{}` and not as an inline command's argument). It
// records, as spans, which bytes of the line were copied and which were expanded, so that a wait in
// the middle of the line can hand the script position of the rest of the line to a subroutine.
#include "script/display_line.h"

#include <algorithm>
#include <cctype>

#include "engine/engine.h"
#include "script/command_table.h"
#include "script/readers.h"
#include "script/token.h"
#include "script/utility.h"

namespace kv {

bool english_display_line(const Engine& e, int32_t pos) {
  if (!e.text.english || pos < 0 || size_t(pos) >= e.script.buffer.size()) return false;
  const char* p = e.script.buffer.c_str() + pos;
  if (*p == '>' || *p == '"') return true;
  if (!std::isalpha(static_cast<unsigned char>(*p))) return false;
  // The word as the token reader takes a command name (case folded).
  std::string word;
  while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')
    word += char(std::tolower(static_cast<unsigned char>(*p++)));
  const ScriptState& s = e.script;
  return !find_command(word) && !s.user_command_set.count(word) && !e.vars.num_alias_index.count(word) &&
         !e.vars.str_alias_index.count(word);
}

bool in_backquote_segment(const Engine& e, int32_t pos) {
  const std::string& buf = e.script.buffer;
  if (pos < 0 || size_t(pos) > buf.size()) return false;
  size_t p = pos == 0 ? std::string::npos : buf.rfind('\n', size_t(pos) - 1);
  p = p == std::string::npos ? 0 : p + 1;
  while (p < size_t(pos) && (buf[p] == ' ' || buf[p] == '\t')) ++p;
  bool inside = false, braces = false;
  // An English line is single-byte text from its start; its `>` is not part of the text.
  if (english_display_line(e, int32_t(p))) {
    inside = true;
    if (buf[p] == '>') ++p;
  }
  while (p < size_t(pos)) {
    const char c = buf[p];
    if (c == '{' || c == '}') braces = c == '{';
    else if (c == '`' && !braces) inside = !inside;
    p += std::max<size_t>(1, e.codepage.multibyte_length(buf.c_str(), p));
  }
  return inside;
}

std::string collect_display_line(Engine& e, bool single_byte) {
  ScriptState& s = e.script;
  std::string line;
  std::vector<DisplaySpan>& spans = s.display_spans;
  spans.clear();
  // Notes the bytes appended since `from`, read from script position `script_from` on.
  auto note = [&](size_t from, int32_t script_from, bool literal) {
    if (line.size() == from) return;
    if (literal && !spans.empty()) {
      DisplaySpan& last = spans.back();
      if (last.literal && last.line_end == from && last.script_end == script_from) {
        last.line_end = uint32_t(line.size());
        last.script_end = s.pos;
        return;
      }
    }
    spans.push_back({uint32_t(from), uint32_t(line.size()), script_from, s.pos, literal});
  };
  if (s.resume_pos == s.pos && !s.resume_text.empty()) {
    // The rest of an expansion that a wait cut off comes first; it cannot be read from the script again.
    line = s.resume_text;
    spans.push_back({0, uint32_t(line.size()), -1, s.pos, false});
  }
  s.resume_text.clear();
  s.resume_pos = -1;
  // Backquotes open and close single-byte segments anywhere in the line. Where the line is read
  // from the middle (the rest of a line after a wait's subroutine), the segment the position lies in
  // decides; a backquote in front tells the text side when that differs from what it was told.
  const bool segment = in_backquote_segment(e, s.pos);
  if (segment != single_byte) {
    spans.push_back({uint32_t(line.size()), uint32_t(line.size() + 1), s.pos, s.pos, false});
    line += '`';
    single_byte = segment;
  }

  // Blanks that an expansion's reader passed over belong to the text of a single-byte line.
  auto keep_blanks = [&](int32_t at) {
    if (!single_byte) return;
    while (s.pos > at && is_blank(s.buffer[size_t(s.pos) - 1])) --s.pos;
  };
  bool in_braces = false;
  for (;;) {
    const char* buf = s.buffer.c_str();
    unsigned char c = (unsigned char)buf[s.pos];
    if (c == 0 || c == '\n') break;
    size_t from = line.size();
    int32_t at = s.pos;
    if (size_t n = e.codepage.multibyte_length(buf, size_t(s.pos))) {
      line.append(buf + s.pos, n);
      s.pos += int32_t(n);
    } else if (c == '{' || c == '}') {
      in_braces = c == '{';
      line += char(c);
      ++s.pos;
    } else if (c == '`' && !in_braces) {
      single_byte = !single_byte;
      line += char(c);
      ++s.pos;
    } else if (in_braces) {
      line += char(c);
      ++s.pos;
    } else if (s.textgosub_mode && (c == '@' || c == '\\')) {
      line += char(c);
      ++s.pos;
      note(from, at, true);
      break;
    } else if (single_byte && (c == '$' || c == '%' || c == '?') && !(buf[s.pos + 1] >= '0' && buf[s.pos + 1] <= '9')) {
      line += char(c);
      ++s.pos;
    } else if (c == '$') {
      line += read_string_term(e);
      keep_blanks(at);
      note(from, at, false);
      continue;
    } else if ((c == '%' || c == '?') && !(s.pos >= 2 && buf[s.pos - 2] == '!')) {
      line += e.codepage.engine_text(fullwidth_number(read_number_term(e)));
      keep_blanks(at);
      note(from, at, false);
      continue;
    } else {
      line += char(c);
      ++s.pos;
    }
    note(from, at, true);
  }
  s.display_line_length = uint32_t(line.size());
  s.display_line_end = s.pos;
  return line;
}

int32_t display_line_resume(Engine& e, std::string_view line, size_t index) {
  ScriptState& s = e.script;
  index = std::min(index, line.size());
  if (line.data() != s.display_line_data || line.size() < s.display_line_length)
    return std::max<int32_t>(0, s.pos - int32_t(line.size() - index));
  if (index >= s.display_line_length) return s.display_line_end;  // at the end or in the end marks
  for (const DisplaySpan& span : s.display_spans) {
    if (index >= span.line_end) continue;
    if (span.literal) return span.script_begin + int32_t(index - span.line_begin);
    if (index == span.line_begin && span.script_begin >= 0) return span.script_begin;
    s.resume_text.assign(line.substr(index, span.line_end - index));
    s.resume_pos = span.script_end;
    return span.script_end;
  }
  return s.display_line_end;
}

void end_display_line(Engine& e) { e.script.display_line_data = nullptr; }

}  // namespace kv
