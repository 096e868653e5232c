#include "check/script_walk.h"

#include "script/codepage.h"
#include "script/command_table.h"

namespace kv {
namespace {

bool word_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool word_byte(unsigned char c) { return word_start(c) || (c >= '0' && c <= '9'); }
bool blank(char c) { return c == ' ' || c == '\t'; }

class Walker {
 public:
  Walker(const std::string& buffer, const CodePage& cp) : b_(buffer), cp_(cp) {}

  ScriptOutline run() {
    size_t p = 0;
    bool line_start = true;
    while (p < b_.size() && b_[p] != 0) {
      unsigned char c = (unsigned char)b_[p];
      if (c == '\n') {
        line_start = true;
        ++p;
      } else if (blank(char(c)) || c == ':' || c == '~' || c == '\r') {
        ++p;
      } else if (c == ';') {
        p = line_end(p);
      } else if (c == '*') {
        size_t q = p + 1;
        std::string name = word(q);
        if (line_start && !name.empty()) out_.labels.push_back({int32_t(p), name});
        p = q;
        line_start = false;
      } else if (word_start(c)) {
        p = statement(p);
        line_start = false;
      } else {
        const size_t end = line_end(p);  // display text runs to the end of its line
        out_.text_lines.push_back({int32_t(p), int32_t(end)});
        p = end;
      }
    }
    return std::move(out_);
  }

 private:
  size_t line_end(size_t p) const {
    while (p < b_.size() && b_[p] != '\n' && b_[p] != 0) ++p;
    return p;
  }

  // Reads a command or label word at p (lower case) and moves p behind it.
  std::string word(size_t& p) const {
    std::string w;
    while (p < b_.size() && word_byte((unsigned char)b_[p])) w += char(std::tolower((unsigned char)b_[p++]));
    return w;
  }

  // Skips a quoted string starting at p (on its quote); returns the position behind it. A string
  // without its closing quote ends at the line end, as the engine reads it; it is noted.
  size_t skip_quoted(size_t p) {
    const size_t open = p;
    char q = b_[p++];
    while (p < b_.size() && b_[p] != q && b_[p] != '\n' && b_[p] != 0) p += cp_.char_length(b_, p);
    if (p < b_.size() && b_[p] == q) return p + 1;
    out_.open_strings.push_back(int32_t(open));
    return p;
  }

  ArgSpan trimmed(size_t begin, size_t end) const {
    while (begin < end && (blank(b_[begin]) || b_[begin] == '\n' || b_[begin] == '\r')) ++begin;
    while (end > begin && (blank(b_[end - 1]) || b_[end - 1] == '\n' || b_[end - 1] == '\r')) --end;
    return {int32_t(begin), int32_t(end)};
  }

  // Reads the arguments from p to the end of the statement. A line end right after a comma continues
  // the list on the next line. A word after a finished term and a blank ends the statement, as the
  // engine's readers stop there and take the word as the next command (`inc %3 next`); `mod` is an
  // operator and `for` has its `to` and `step`.
  size_t arguments(size_t p, Statement& st) {
    size_t arg_begin = p;
    int depth = 0;
    bool after_comma = false;
    bool any = false;
    bool term_done = false, blank_after = false;
    while (p < b_.size() && b_[p] != 0) {
      char c = b_[p];
      if (c == '"' || c == '`') {
        p = skip_quoted(p);
        any = true;
        after_comma = false;
        term_done = true;
        blank_after = false;
        continue;
      }
      if (word_start((unsigned char)c) && term_done && blank_after) {
        size_t q = p;
        const std::string w = word(q);
        const bool keyword = w == "mod" || (st.name == "for" && (w == "to" || w == "step"));
        if (!keyword) break;
        p = q;
        term_done = false;
        continue;
      }
      if (blank(c)) {
        blank_after = true;
        ++p;
        continue;
      }
      blank_after = false;
      term_done = word_byte((unsigned char)c) || c == ')' || c == ']';
      if (c == '\n') {
        if (after_comma) {
          ++p;
          continue;
        }
        break;
      }
      if (depth == 0 && (c == ':' || c == ';')) break;
      if (c == '(' || c == '[') ++depth;
      else if ((c == ')' || c == ']') && depth > 0) --depth;
      if (c == ',' && depth == 0) {
        st.args.push_back(trimmed(arg_begin, p));
        arg_begin = p + 1;
        after_comma = true;
        any = true;
        ++p;
        continue;
      }
      if (c != '\r') {
        after_comma = false;
        any = true;
      }
      const size_t n = cp_.char_length(b_, p);
      if (n > 1) term_done = false;
      p += n;
    }
    if (any) st.args.push_back(trimmed(arg_begin, p));
    return p;
  }

  // An `if`/`notif` condition: terms, operators and strings up to the first word that names a
  // command; returns that word's position, or the statement's end when none follows.
  size_t condition(size_t p, Statement& st) {
    bool prev_sep = true;
    while (p < b_.size() && b_[p] != 0 && b_[p] != '\n' && b_[p] != ':' && b_[p] != ';') {
      char c = b_[p];
      if (c == '"' || c == '`') {
        p = skip_quoted(p);
        prev_sep = true;
        continue;
      }
      if (word_start((unsigned char)c) && prev_sep) {
        size_t q = p;
        std::string w = word(q);
        if (w != "fchk" && w != "lchk" && find_command(w[0] == '_' ? std::string_view(w).substr(1) : w)) {
          st.condition_end = int32_t(p);
          return p;
        }
        if (w == "lchk") {
          while (q < b_.size() && blank(b_[q])) ++q;
          size_t r = q;
          if (r < b_.size() && b_[r] == '*') {
            size_t s = r + 1;
            if (!word(s).empty()) st.args.push_back({int32_t(r), int32_t(s)});
            q = s;
          }
        }
        p = q;
        prev_sep = false;
        continue;
      }
      prev_sep = blank(c) || c == ')' || c == '(' || c == '&' || c == '|' || (c >= '0' && c <= '9');
      p += cp_.char_length(b_, p);
    }
    st.condition_end = int32_t(p);
    return p;
  }

  size_t statement(size_t p) {
    Statement st;
    st.pos = int32_t(p);
    st.name = word(p);
    while (p < b_.size() && blank(b_[p])) ++p;
    if (st.name == "if" || st.name == "notif") {
      size_t q = condition(p, st);
      st.end = int32_t(q);
      out_.statements.push_back(std::move(st));
      if (q < b_.size() && word_start((unsigned char)b_[q])) return statement(q);
      return q;
    }
    p = arguments(p, st);
    st.end = int32_t(p);
    out_.statements.push_back(std::move(st));
    return p;
  }

  const std::string& b_;
  const CodePage& cp_;
  ScriptOutline out_;
};

}  // namespace

ScriptOutline outline_script(const std::string& buffer, const CodePage& codepage) {
  return Walker(buffer, codepage).run();
}

bool literal_string(std::string_view buffer, ArgSpan arg, std::string* out) {
  if (arg.end - arg.begin < 2) return false;
  char q = buffer[size_t(arg.begin)];
  if ((q != '"' && q != '`') || buffer[size_t(arg.end - 1)] != q) return false;
  std::string_view inner = buffer.substr(size_t(arg.begin + 1), size_t(arg.end - arg.begin - 2));
  if (inner.find(q) != std::string_view::npos) return false;  // "a"+"b" and the like
  *out = std::string(inner);
  return true;
}

}  // namespace kv
