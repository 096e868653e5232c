// The file log and the label log: names stored with single-byte letters in upper case and '/' as
// '\', at most 10,000 each. The trail bytes of double-byte characters are kept as they are (a trail
// byte can be a letter: ベ is 0x83 0x78, ス is 0x83 0x58).
#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "script/codepage.h"

namespace kv {

constexpr size_t kMaxLoggedNames = 10000;

struct NameLog {
  bool enabled = false;  // names are added only while on (the file log: `filelog`)
  std::vector<std::string> names;  // in the order first seen
  std::unordered_set<std::string> set;

  static std::string normalise(std::string_view name, const CodePage& cp);
  // Adds a name not yet logged; a full log keeps its names and ignores new ones.
  void add(std::string_view name, const CodePage& cp = default_codepage());
  bool contains(std::string_view name, const CodePage& cp) const { return set.count(normalise(name, cp)) != 0; }
  void clear() {
    names.clear();
    set.clear();
  }
};

}  // namespace kv
