// The file log and the label log: names stored in upper case with '/' as '\', at most 10,000 each.
#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kv {

constexpr size_t kMaxLoggedNames = 10000;

struct NameLog {
  bool enabled = false;  // names are added only while on (the file log: `filelog`)
  std::vector<std::string> names;  // in the order first seen
  std::unordered_set<std::string> set;

  static std::string normalise(std::string_view name);
  // Adds a name not yet logged; a full log keeps its names and ignores new ones.
  void add(std::string_view name);
  bool contains(std::string_view name) const { return set.count(normalise(name)) != 0; }
  void clear() {
    names.clear();
    set.clear();
  }
};

}  // namespace kv
