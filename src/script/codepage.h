// The script's double-byte code page: which bytes lead a two-byte character, and conversion of script
// text to UTF-8 for messages and fonts.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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
};

}  // namespace kv
