#include "graphics/image_spec.h"

#include <cstdlib>

namespace kv {

namespace {

constexpr size_t kMaxTextColours = 11;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads over a bounded view so no parse step can look past the end of the image specification.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  bool at_end() const { return i_ >= s_.size(); }
  char peek(size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  void advance(size_t n = 1) { i_ = i_ + n < s_.size() ? i_ + n : s_.size(); }
  std::string_view rest() const { return s_.substr(i_); }

  // A decimal number read like atoi (blanks, an optional sign, digits, saturating), after which only
  // the digits at the cursor are passed over; with `skip_signs` a leading run of '+'/'-' goes too.
  int32_t number(bool skip_signs) {
    size_t j = i_;
    while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t')) ++j;
    bool neg = false;
    if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) neg = s_[j++] == '-';
    int64_t v = 0;
    while (j < s_.size() && is_digit(s_[j])) {
      if (v < (int64_t(1) << 32)) v = v * 10 + (s_[j] - '0');
      ++j;
    }
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    if (skip_signs)
      while (peek() == '+' || peek() == '-') advance();
    while (is_digit(peek())) advance();
    return int32_t(v);
  }

  // Six hex digits after '#' (the cursor is on '#'): 0xRRGGBB, or nothing when malformed.
  std::optional<uint32_t> colour() {
    advance();
    uint32_t v = 0;
    for (int k = 0; k < 6; ++k) {
      int h = hex_value(peek());
      if (h < 0) return std::nullopt;
      v = v << 4 | uint32_t(h);
      advance();
    }
    return v;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

bool parse_filter(Cursor& c, ImageSpec& out) {
  c.advance();  // '<'
  for (;;) {
    while (c.peek() == ' ' || c.peek() == ',') c.advance();
    if (c.at_end()) return false;
    char ch = c.peek();
    if (ch == '>') {
      c.advance();
      return true;
    }
    if (ch == 'b' || ch == 'B') {
      c.advance();
      if (!is_digit(c.peek())) return false;
      out.brightness = c.number(false);
    } else if (ch == 'r' || ch == 'R') {
      c.advance();
      if (c.peek() != 'g' && c.peek() != 'G') return false;
      c.advance();
      if (c.peek() != 'b' && c.peek() != 'B') return false;
      c.advance();
      int32_t v[3];
      for (int k = 0; k < 3; ++k) {
        if (k > 0) {
          if (c.peek() != ',') return false;
          c.advance();
        }
        if (!is_digit(c.peek())) return false;
        v[k] = c.number(false);
      }
      out.filter_r = v[0];
      out.filter_g = v[1];
      out.filter_b = v[2];
    } else {
      return false;
    }
  }
}

// `count , interval , mode` or `count , <d1,...,dn> , mode` after the '/'. The values are kept only
// when the whole section reads, and a later section replaces an earlier one as a whole, so the
// durations always belong to the cell count beside them.
bool parse_cells(Cursor& c, ImageSpec& out) {
  out.cells_given = true;
  int32_t count = c.number(false);
  // A picture always has at least one cell; a smaller count would divide the width by zero.
  if (count < 1) count = 1;
  if (c.peek() != ',') return false;
  c.advance();
  int32_t interval = 0;
  std::vector<int32_t> durations;
  if (c.peek() == '<') {
    c.advance();
    interval = -1;
    for (int32_t k = 0; k < count; ++k) {
      if (c.at_end()) return false;
      durations.push_back(c.number(false));
      char want = k + 1 < count ? ',' : '>';
      if (c.peek() != want) return false;
      c.advance();
    }
  } else {
    interval = c.number(false);
  }
  if (c.peek() != ',') return false;
  c.advance();
  out.cell_count = count;
  out.cell_interval = interval;
  out.cell_durations = std::move(durations);
  out.anim_mode = c.number(false);
  if (out.anim_mode == 3) out.cell_interval = 0xFFFFFF;
  return true;
}

// The text tag after ":s".
ImageSpecError parse_text_tag(Cursor& c, ImageSpec& out) {
  TextTag t;
  if (c.peek() == '/') {
    c.advance();
    t.size_given = true;
    t.width = c.number(true);
    if (c.peek() != ',') return ImageSpecError::Tag;
    c.advance();
    t.height = c.number(true);
    if (c.peek() != ',') return ImageSpecError::Tag;
    c.advance();
    t.spacing = c.number(true);
    if (c.peek() == ',') {
      c.advance();
      t.type = c.number(true);
    }
    if (c.peek() != ';') return ImageSpecError::Tag;
    c.advance();
  }
  if (c.peek() != '#') return ImageSpecError::TextColour;
  while (c.peek() == '#' && t.colours.size() < kMaxTextColours) {
    auto col = c.colour();
    if (!col) return ImageSpecError::Colour;
    t.colours.push_back(*col);
  }
  t.text = std::string(c.rest());
  out.trans_mode = 1;
  out.text = std::move(t);
  return ImageSpecError::None;
}

ImageSpecError parse_tag(Cursor& c, ImageSpec& out) {
  c.advance();  // ':'
  while (c.peek() == ' ' || c.peek() == '\t') c.advance();
  const char letter = c.peek();
  switch (letter) {
    case 'l': out.trans_mode = 0; c.advance(); break;
    case 'a': out.trans_mode = 1; c.advance(); break;
    case 'c': out.trans_mode = 3; c.advance(); break;
    case 'r': out.trans_mode = 4; c.advance(); break;
    case '#': {
      out.trans_mode = 2;
      auto col = c.colour();
      if (!col) return ImageSpecError::Colour;
      out.key_r = int32_t(*col >> 16);
      out.key_g = int32_t((*col >> 8) & 0xFF);
      out.key_b = int32_t(*col & 0xFF);
      break;
    }
    case '!':
      out.trans_mode = 2;
      c.advance();
      out.key_index = c.number(false);
      break;
    case 'm':
      out.trans_mode = 3;
      c.advance();
      while (!c.at_end() && c.peek() != '/' && c.peek() != ';') {
        out.mask_file += c.peek();
        c.advance();
      }
      break;
    case 's':
      out.tag = 's';
      c.advance();
      return parse_text_tag(c, out);
    default:
      break;  // not a tag letter: the default mode stays and the cell part follows
  }
  if (letter == 'l' || letter == 'a' || letter == 'c' || letter == 'r' || letter == '#' || letter == '!' ||
      letter == 'm')
    out.tag = letter;
  // Cell part: everything up to the first ';', where a '/' starts the cell description.
  while (!c.at_end() && c.peek() != ';') {
    if (c.peek() == '/') {
      c.advance();
      if (!parse_cells(c, out)) return ImageSpecError::Tag;
      continue;
    }
    c.advance();
  }
  // A tag must end in ';' before the file name.
  if (c.at_end()) return ImageSpecError::Tag;
  c.advance();
  out.file = std::string(c.rest());
  return ImageSpecError::None;
}

}  // namespace

ImageSpec parse_image_spec(std::string_view spec) {
  ImageSpec out;
  if (!spec.empty() && spec[0] == '*') {
    out.layer = true;
    return out;
  }
  Cursor c(spec);
  if (c.peek() == '<' && !parse_filter(c, out)) {
    out.error = ImageSpecError::Tag;
    return out;
  }
  if (c.peek() == ':') {
    out.error = parse_tag(c, out);
    return out;
  }
  out.file = std::string(c.rest());
  return out;
}

std::string jpeg_retry_name(std::string_view spec) {
  std::string s(spec);
  size_t dot = s.rfind('.');
  if (dot == std::string::npos) return s;
  size_t i = dot + 1;
  if (i < s.size() && s[i] == 'b') s[i++] = 'j';
  if (i < s.size() && s[i] == 'm') s[i++] = 'p';
  if (i < s.size() && s[i] == 'p') s[i] = 'g';
  return s;
}

}  // namespace kv
