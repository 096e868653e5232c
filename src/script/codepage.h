// The script's code page: which bytes make up one character (a lead byte and its trail byte in the
// double-byte code pages 932 and 936, one to four bytes in UTF-8), and conversion of script text to
// UTF-8 for messages and fonts.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The code page number of UTF-8 scripts (`0.utf`, `--codepage utf-8`).
constexpr int kUtf8CodePage = 65001;

struct CodePage {
  int number = 932;
  // Bytes that begin a character of more than one byte (double-byte lead bytes; in UTF-8 the bytes
  // that can begin a multi-byte sequence). Walk text with `char_length`, which also checks what follows.
  std::array<bool, 256> lead{};

  explicit CodePage(int cp = 932);
  bool utf8() const { return number == kUtf8CodePage; }
  bool is_lead(uint8_t b) const { return lead[b]; }
  // Bytes of the character that begins at `i` (0 at or past the end). Double-byte code pages: 2 for a
  // lead byte with a byte after it, else 1. UTF-8: the length of a well-formed sequence, else 1, so a
  // malformed byte is a character of its own and text is never cut inside a character.
  size_t char_length(std::string_view s, size_t i) const {
    if (i >= s.size()) return 0;
    const uint8_t b = uint8_t(s[i]);
    if (!lead[b]) return 1;
    return utf8() ? utf8_length(s, i) : (i + 1 < s.size() ? 2 : 1);
  }
  // The bytes of the character that begins at `i` (empty at or past the end).
  std::string_view char_at(std::string_view s, size_t i) const {
    return i < s.size() ? s.substr(i, char_length(s, i)) : std::string_view();
  }
  // In a NUL-terminated script buffer: the bytes of the multi-byte character at `p` when none of its
  // trail bytes is NUL or a line feed, else 0 (a single byte, or a lead byte cut off by the line end).
  size_t multibyte_length(const char* buf, size_t p) const {
    if (!lead[uint8_t(buf[p])]) return 0;
    if (!utf8()) return buf[p + 1] != 0 && buf[p + 1] != '\n' ? 2 : 0;
    size_t avail = 1;
    while (avail < 4 && buf[p + avail] != 0) ++avail;
    const size_t n = utf8_length(std::string_view(buf + p, avail), 0);
    return n > 1 ? n : 0;
  }
  // Whether the character at `i` is shown in a whole (full-width) cell: a double-byte character, or
  // in UTF-8 any character outside ASCII (a malformed byte too, shown as U+FFFD).
  bool is_wide(std::string_view s, size_t i) const {
    if (i >= s.size()) return false;
    return utf8() ? uint8_t(s[i]) >= 0x80 : char_length(s, i) == 2;
  }
  // Counts in the code page's width units: 1 for a single-byte (ASCII) character, 2 for a wide one.
  // In the double-byte code pages this is the number of bytes.
  size_t width(std::string_view s) const;

  // Converts script bytes to UTF-8; undecodable bytes become U+FFFD.
  std::string to_utf8(std::string_view bytes) const;
  // Converts UTF-8 to the script's code page (characters it cannot hold become '?').
  std::string from_utf8(std::string_view utf8) const;
  // The same conversions without replacements: nothing when some character has no exact form.
  std::optional<std::string> to_utf8_exact(std::string_view bytes) const;
  std::optional<std::string> from_utf8_exact(std::string_view utf8) const;
  // The engine's own fixed double-byte characters (full-width digits, the kinsoku lists, the
  // full-width blank) are Shift_JIS codes; a UTF-8 game gets them as UTF-8.
  std::string engine_text(std::string_view shift_jis) const;

 private:
  static size_t utf8_length(std::string_view s, size_t i);
};

// The code point of the UTF-8 character at `i` of `s` with its length in bytes; a malformed or cut
// sequence gives U+FFFD with length 1. At the end: {0, 0}.
struct DecodedChar {
  char32_t cp = 0;
  size_t length = 0;
};
DecodedChar decode_utf8_at(std::string_view s, size_t i);

// Whether UTF-8 text holds hiragana or katakana (U+3041 … U+30FF), which Chinese text does not use:
// how a UTF-8 game's language is told apart.
bool utf8_holds_kana(std::string_view utf8);

// The code page games use when they say nothing else.
const CodePage& default_codepage();
// A code page named on the command line: "932", "936", "65001", "utf-8", "utf8" (case ignored).
std::optional<int> parse_codepage_name(std::string_view name);

// Names in the game's code page: '\' and '/' separate folders only where they are characters of their
// own, never where the byte is the second byte of a double-byte character (in code page 932 the
// trail byte of 表, ソ, 能 … is 0x5C, the byte of '\').
bool is_path_separator_at(std::string_view name, size_t i, const CodePage& cp);
// The components of a name, empty ones (doubled or leading separators) left out.
std::vector<std::string> split_path(std::string_view name, const CodePage& cp);
// The position of the last separator, or npos.
size_t last_path_separator(std::string_view name, const CodePage& cp);
// Upper-case ASCII letters folded to lower case; trail bytes of double-byte characters are left as
// they are, so two different characters never fold to the same name.
std::string fold_name_case(std::string_view name, const CodePage& cp);

}  // namespace kv
