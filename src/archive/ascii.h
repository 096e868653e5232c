// ASCII-only case folding for names: double-byte characters, whose trail bytes may look like
// letters, are left alone.
#pragma once
#include <string>
#include <string_view>

namespace kv {

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace kv
