// The script's double-byte code page: which bytes lead a two-byte character, and conversion of script
// text to UTF-8 for messages and fonts.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct CodePage {
  int number = 932;
  std::array<bool, 256> lead{};

  explicit CodePage(int cp = 932);
  bool is_lead(uint8_t b) const { return lead[b]; }
  // Converts script bytes to UTF-8; undecodable bytes become U+FFFD.
  std::string to_utf8(std::string_view bytes) const;
  // Converts UTF-8 to the script's code page (characters it cannot hold become '?').
  std::string from_utf8(std::string_view utf8) const;
  // The same conversions without replacements: nothing when some character has no exact form.
  std::optional<std::string> to_utf8_exact(std::string_view bytes) const;
  std::optional<std::string> from_utf8_exact(std::string_view utf8) const;
};

// The code page games use when they say nothing else.
const CodePage& default_codepage();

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
